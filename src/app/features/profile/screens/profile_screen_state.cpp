/*
 * Drives the profile tab from providers. started builds the two list models and subscribes to the
 * profile and the user; the getters read the current provider values whenever they are asked, and
 * the signals only tell bindings to ask again. onUser keeps m_signedIn, which decides on the
 * administrator flag, the tabs' prompts and what the buttons do. Changes run in storePicture and
 * deleteListing, which return a failure text, empty on success, and invalidate the affected
 * providers, so the page renews itself through its subscriptions.
 */
#include "features/profile/screens/profile_screen_state.h"

#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "data/models/record_format.h"
#include "data/repositories/storage_repository.h"
#include "features/admin/providers/admin_providers.h"
#include "features/home/providers/home_provider.h"
#include "features/profile/providers/my_listings_provider.h"
#include "features/profile/providers/my_profile_provider.h"
#include "features/saved/providers/saved_listings_provider.h"
#include "shared/widgets/coming_soon.h"

#include <QPointer>
#include <QQuickItem>

namespace kavri::profile {

using data::Product;
using data::Profile;

namespace {

const QString kSplash = QStringLiteral("/splash");

// Uploads the picked picture and stores its address in the profile, then shows the new profile.
// Empty on success, else the failure's text. Not tied to the screen: a profile stored while the tab
// was left still shows the next time.
QCoro::Task<QString> storePicture(state::ProviderContainer *container, QString userId, platform::PickedFile file,
                                  bool cover)
{
    try {
        data::StorageRepository storage(*container->read(backendClientProvider));
        // Only the chosen branch is evaluated, so the file is moved once and a single upload
        // starts.
        QCoro::Task<QString> uploading = cover ? storage.uploadCover(userId, std::move(file))
                                               : storage.uploadAvatar(userId, std::move(file));
        // The upload has to finish first, since the address it returns is what the update stores.
        // If it throws, the profile is left untouched.
        const QString url = co_await std::move(uploading);
        data::AuthRepository::ProfileUpdate update;
        if (cover)
            update.coverPhoto = url;
        else
            update.profilePhoto = url;
        const auto repository = container->read(authRepositoryProvider);
        co_await repository->updateProfile(std::move(update));
        // Reached only once the update was stored; after a failure the shown profile is not loaded
        // again.
        container->invalidate(myProfileProvider);
    } catch (...) {
        co_return currentFailureText();
    }
    co_return QString();
}

// Deletes the listing and loads again every list that showed it; empty on success, else the
// failure's text (and nothing is loaded again).
QCoro::Task<QString> deleteListing(state::ProviderContainer *container, QString productId)
{
    try {
        const auto repository = container->read(home::productsRepositoryProvider);
        co_await repository->deleteProduct(productId);
    } catch (...) {
        co_return currentFailureText();
    }
    container->invalidate(myListingsProvider);
    container->invalidate(home::trendingProductsProvider);
    container->invalidate(home::justListedProvider);
    co_return QString();
}

} // namespace

ProfileScreenState::ProfileScreenState(QObject *parent) : ui::ScreenState(parent) {}

ProfileScreenState::~ProfileScreenState() = default;

QString ProfileScreenState::ratingLabel(double rating)
{
    // Zero, a negative number and NaN all fail this comparison and give the dash. ratingText
    // passes 0 when there is no profile.
    return rating > 0 ? data::formatFixed(rating, 1) : QStringLiteral("—");
}

QString ProfileScreenState::initialOf(const std::optional<Profile> &profile)
{
    if (!profile)
        return QStringLiteral("U");
    const QString name = profile->displayName();
    // A profile whose display name is empty also gets "U", so the avatar has a letter in each
    // case.
    return name.isEmpty() ? QStringLiteral("U") : name.left(1).toUpper();
}

QString ProfileScreenState::deleteQuestion(const QString &title)
{
    return QLatin1Char('"') + title + QStringLiteral("\" will be permanently removed. This cannot be undone.");
}

void ProfileScreenState::setInitialTab(int tab)
{
    // The raw value is kept while the selected tab is clamped: 5 leaves initialTab at 5 and
    // selects tab 1. Once setCurrentTab has run, a new initial tab no longer moves the selection.
    m_initialTab = tab;
    if (!m_tabSet) {
        m_currentTab = std::clamp(tab, 0, 1);
        Q_EMIT currentTabChanged();
    }
}

void ProfileScreenState::setCurrentTab(int tab)
{
    // Set before the early return below, so choosing the tab that is already selected also counts
    // as a choice.
    m_tabSet = true;
    tab = std::clamp(tab, 0, 1);
    if (tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

void ProfileScreenState::started()
{
    // The local hides the method of the same name, so this-> is required: without it the name
    // would mean the reference being initialised.
    state::ProviderContainer &container = this->container();
    m_listings = new ui::ProviderListModel<Product>(container, myListingsProvider, &Product::id, this);
    m_saved = new ui::ProviderListModel<Product>(container, saved::savedListingsProvider, &Product::id, this);
    // tabPhase depends on the loading and error state as well as on the row count, so both signals
    // of each model lead to listsChanged.
    connect(m_listings, &ui::KeyedListModel::stateChanged, this, &ProfileScreenState::listsChanged);
    connect(m_listings, &ui::KeyedListModel::countChanged, this, &ProfileScreenState::listsChanged);
    connect(m_saved, &ui::KeyedListModel::stateChanged, this, &ProfileScreenState::listsChanged);
    connect(m_saved, &ui::KeyedListModel::countChanged, this, &ProfileScreenState::listsChanged);
    m_profile = container.listen(myProfileProvider, this, &ProfileScreenState::profileChanged);
    m_user = container.listen(currentUserProvider, [this] { onUser(); });
    // The subscription reports later changes; this call sets m_signedIn for the user present now.
    // The signals after it make bindings that were evaluated before the screen was attached, and
    // got "loading", read again.
    onUser();
    Q_EMIT profileChanged();
    Q_EMIT listsChanged();
}

// The administrator flag is asked for only while someone is signed in.
void ProfileScreenState::onUser()
{
    // Kept here rather than read in the getter: bindings reading the provider while an account switch
    // rebuilds it would be notified inside their own evaluation.
    m_signedIn = !guestMode && container().read(currentUserProvider).has_value();
    // The user provider is also rebuilt on token renewals, so this can run repeatedly for one
    // user. An active subscription is kept then, and signing out drops it.
    if (signedIn()) {
        if (!m_admin.isActive())
            m_admin = container().listen(admin::isAdminProvider, this, &ProfileScreenState::viewerChanged);
    } else {
        m_admin = {};
    }
    // Both signals are needed: signedIn and admin follow the first, and the tab phases, which turn
    // to "prompt" for a visitor, follow the second.
    Q_EMIT viewerChanged();
    Q_EMIT listsChanged();
}

bool ProfileScreenState::signedIn() const
{
    // A guest with a session counts as signed out here, because onUser folds guestMode into
    // m_signedIn.
    return isAttached() && m_signedIn;
}

bool ProfileScreenState::admin() const
{
    if (!signedIn() || !m_admin.isActive())
        return false;
    const auto flag = container().read(admin::isAdminProvider);
    // An unknown answer counts as no: while the flag is loading or after it failed, the result is
    // false.
    return !flag.isLoading() && !flag.hasError() && flag.valueOr(false);
}

QString ProfileScreenState::phase() const
{
    if (!isAttached())
        return QStringLiteral("loading");
    const auto value = container().read(myProfileProvider);
    // A retry after an error is no longer "error" but "loading", or "page" if a value is still
    // held. An ordinary reload with a value stays on "page", so the content does not vanish while
    // it runs.
    if (value.hasError() && !value.isLoading())
        return QStringLiteral("error");
    if (!value.hasValue())
        return QStringLiteral("loading");
    return QStringLiteral("page");
}

QString ProfileScreenState::errorText() const
{
    // Also covers the unattached screen: phase answers "loading" then, and the container below is
    // not touched.
    if (phase() != QLatin1String("error"))
        return QString();
    return QStringLiteral("Error loading profile: ") + container().read(myProfileProvider).errorMessage();
}

std::optional<Profile> ProfileScreenState::shownProfile() const
{
    if (!isAttached())
        return std::nullopt;
    // A profile without a value and a signed-out user both end as none, and the getters built on
    // this then return their fallbacks.
    return container().read(myProfileProvider).valueOr(std::nullopt);
}

QVariant ProfileScreenState::profileValue() const
{
    const auto profile = shownProfile();
    return profile ? QVariant::fromValue(*profile) : QVariant();
}

QString ProfileScreenState::displayName() const
{
    const auto profile = shownProfile();
    return profile ? profile->displayName() : QStringLiteral("KAVRI User");
}

QString ProfileScreenState::avatarUrl() const
{
    const auto profile = shownProfile();
    return profile ? profile->profilePhoto().value_or(QString()) : QString();
}

QString ProfileScreenState::coverUrl() const
{
    const auto profile = shownProfile();
    return profile ? profile->coverPhoto().value_or(QString()) : QString();
}

QString ProfileScreenState::locationText() const
{
    const auto profile = shownProfile();
    return profile ? profile->location() : QString();
}

QString ProfileScreenState::reviewsText() const
{
    const auto profile = shownProfile();
    return QString::number(profile ? profile->reviewCount() : 0);
}

QString ProfileScreenState::ratingText() const
{
    const auto profile = shownProfile();
    return ratingLabel(profile ? profile->rating() : 0);
}

QString ProfileScreenState::bio() const
{
    const auto profile = shownProfile();
    return profile ? profile->bio().value_or(QString()) : QString();
}

bool ProfileScreenState::verified() const
{
    const auto profile = shownProfile();
    return profile && profile->verificationLevel() > 0;
}

QString ProfileScreenState::tabPhase(const ui::KeyedListModel *model) const
{
    // The order decides. Loading wins over the rest, and an error shows only while there are no
    // rows: with a failure and 3 rows a signed-in user still sees "grid", with 0 rows "error". The
    // sign-in test comes after both, so a visitor's list that failed without rows shows the error,
    // not the prompt. Before started the model is null, which counts as loading.
    if (!model || model->loading())
        return QStringLiteral("loading");
    if (!model->error().isEmpty() && model->rowCount() == 0)
        return QStringLiteral("error");
    if (!signedIn())
        return QStringLiteral("prompt");
    return model->rowCount() == 0 ? QStringLiteral("empty") : QStringLiteral("grid");
}

QString ProfileScreenState::tabError(int tab) const
{
    // Any index other than 0 means the saved list.
    const ui::KeyedListModel *model = tab == 0 ? m_listings : m_saved;
    return model ? model->error() : QString();
}

QString ProfileScreenState::listingsPhase() const
{
    return tabPhase(m_listings);
}

QString ProfileScreenState::savedPhase() const
{
    return tabPhase(m_saved);
}

void ProfileScreenState::tapAvatar()
{
    if (!isAttached())
        return;
    if (!signedIn()) {
        router().go(kSplash);
        return;
    }
    launch(runPick(false));
}

void ProfileScreenState::pickCover()
{
    // Unlike the avatar, the cover does not lead a visitor to the sign-in flow; nothing happens.
    if (isAttached() && signedIn())
        launch(runPick(true));
}

QCoro::Task<void> ProfileScreenState::runPick(bool cover)
{
    const auto picker = container().read(imagePickerProvider);
    const std::optional<platform::PickedFile> picked = co_await guard(picker->pickImage());
    // No picture was chosen, which is no failure and shows no message.
    if (!picked)
        co_return;
    // Read after the picker has closed, because the user may have changed while it was open. The
    // upload then goes under the id of whoever is signed in now.
    const std::optional<backend::AuthUser> user = container().read(currentUserProvider);
    if (!user)
        co_return;
    // Named: g++ 12 can destroy temporaries of a co_await expression twice.
    QCoro::Task<QString> storing = storePicture(&container(), user->id(), *picked, cover);
    // Success needs no message: storePicture invalidated the profile, and the new picture appears
    // through profileChanged.
    const QString failure = co_await guard(std::move(storing));
    if (!failure.isEmpty())
        messages().show(ui::MessageBar::failure(
            (cover ? QStringLiteral("Could not update cover: ") : QStringLiteral("Could not update photo: ")) + failure));
}

void ProfileScreenState::openSettings()
{
    if (isAttached())
        router().push(QStringLiteral("/settings"));
}

void ProfileScreenState::editOrSignUp()
{
    if (!isAttached())
        return;
    if (!signedIn()) {
        router().go(kSplash);
        return;
    }
    // Passing the shown profile lets the editor fill its form at once. When none is loaded the
    // value is invalid, and the editor waits for the provider itself.
    router().pushScreen(QStringLiteral("EditProfilePage"), {{QStringLiteral("profile"), profileValue()}}, true);
}

void ProfileScreenState::openAdmin()
{
    // The flag is checked again on the tap, since it may have changed after the button was drawn.
    if (isAttached() && admin())
        router().push(QStringLiteral("/admin/intelligence"));
}

void ProfileScreenState::openAds(QQuickItem *page)
{
    if (page)
        shared::showComingSoon(page, QStringLiteral("Ads"));
}

void ProfileScreenState::openAnalytics()
{
    if (!isAttached())
        return;
    if (signedIn())
        router().push(QStringLiteral("/analytics"));
    else
        router().go(kSplash);
}

void ProfileScreenState::signUp()
{
    if (isAttached())
        router().go(kSplash);
}

void ProfileScreenState::postListing()
{
    if (isAttached())
        router().go(QStringLiteral("/create/product"));
}

void ProfileScreenState::confirmDelete(const QString &productId, QQuickItem *page)
{
    if (!isAttached() || !page)
        return;
    // The listing is looked up by id because the dialog needs its title. An id that is no longer
    // in the list does nothing. runDelete takes the product by value, as this local list is gone
    // while the coroutine waits for the answer.
    const auto listings = container().read(myListingsProvider).valueOr({});
    for (const Product &product : listings) {
        if (product.id() == productId) {
            launch(runDelete(product, page));
            return;
        }
    }
}

QCoro::Task<void> ProfileScreenState::runDelete(Product product, QQuickItem *page)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("question"), deleteQuestion(product.title()));
    const QString view = QStringLiteral("features/profile/screens/DeleteListingDialog.qml");
    QCoro::Task<std::optional<QVariant>> asking = ui::showModal(page, view, properties);
    const std::optional<QVariant> answer = co_await guard(std::move(asking));
    // A dialog closed without an answer and an answer of false both end here, with nothing
    // deleted.
    if (!answer || !answer->toBool())
        co_return;
    // The lists are not touched here: deleteListing invalidates their providers, and the models
    // follow.
    QCoro::Task<QString> deleting = deleteListing(&container(), product.id());
    const QString failure = co_await guard(std::move(deleting));
    if (failure.isEmpty())
        messages().show(ui::MessageBar::plain(QStringLiteral("Listing deleted"))
                            .withBackground(QColor::fromRgb(theme::palette::success))
                            .withDuration(4000));
    else
        messages().show(ui::MessageBar::failure(QStringLiteral("Could not delete: ") + failure));
}

} // namespace kavri::profile
