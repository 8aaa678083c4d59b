/*
 * Decides whether the create hub asks a signed-in user for offerings or lists the ways to create,
 * and orders that list by the offerings. Changes of user or profile lead to update(), which
 * refreshes the cached session flag and offerings and makes or drops the selector. A save runs
 * from the selector's submit() through saveOfferings() and runSave() to storeOfferings(), which
 * writes the keys and invalidates the profile. The spinner then stays until onProfile() sees the
 * reload end. started() sets up both watches, so nothing refreshes before it has run.
 */
#include "features/create/screens/create_hub_screen_state.h"

#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "features/profile/providers/my_profile_provider.h"
#include "shared/widgets/coming_soon.h"

#include <QQuickItem>

#include <algorithm>

namespace kavri::create {

namespace {

// highlighted() compares against these, so they must stay equal to the routes in createOptions();
// a difference would silently cost a card its highlight.
const QString kProduct = QStringLiteral("/create/product");
const QString kService = QStringLiteral("/create/service");
const QString kBusiness = QStringLiteral("/create/business");
const QString kShop = QStringLiteral("/create/shop");

CreateOption option(const char *icon, const char *title, const char *subtitle, const char *route, QRgb color,
                    bool comingSoon = false)
{
    CreateOption o;
    o.icon = QString::fromLatin1(icon);
    o.title = QString::fromUtf8(title);
    o.subtitle = QString::fromUtf8(subtitle);
    o.route = QString::fromLatin1(route);
    // fromRgb ignores the alpha byte and gives an opaque colour; only the border gets
    // transparency, in orderedOptions().
    o.color = QColor::fromRgb(color);
    o.comingSoon = comingSoon;
    return o;
}

OfferingChoice choice(const char *key, const char *label, const char *icon)
{
    return OfferingChoice{QString::fromLatin1(key), QString::fromUtf8(label), QString::fromLatin1(icon)};
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Wraps each gadget in a QVariant, so that QML can read its properties from a plain list.
template<typename T>
QVariantList variants(const QList<T> &values)
{
    QVariantList out;
    out.reserve(values.size());
    for (const T &value : values)
        out.append(QVariant::fromValue(value));
    return out;
}

// The write and the reload it calls for, apart from the State: the reload is asked for even when the
// hub has gone meanwhile (the next hub shows what was stored), and a failure can be caught around the
// await. Empty when it went through.
QCoro::Task<QString> storeOfferings(state::ProviderContainer *container, QString profileId, QStringList keys)
{
    try {
        // The coroutine frame owns this pointer and the by-value arguments, so they stay valid
        // across the await even when the caller's copies are gone.
        const std::shared_ptr<data::ProfileRepository> repository = container->read(profileRepositoryProvider);
        co_await repository->setOfferings(profileId, keys);
        // Reached only when the write did not throw. Without it the hub would keep the old
        // offerings, and onProfile() would have no reload to wait for.
        container->invalidate(profile::myProfileProvider);
    } catch (...) {
        co_return currentFailureText();
    }
    co_return QString();
}

const QString kSignUpDialog = QStringLiteral("features/create/screens/SignUpRequiredDialog.qml");
const QString kSplash = QStringLiteral("/splash");

} // namespace

const QList<CreateOption> &createOptions()
{
    static const QList<CreateOption> all{
        option("shopping_bag", "Sell a Product", "List items for sale", "/create/product", 0xFF7C3AED),
        option("handyman", "Offer a Service", "Showcase your skills", "/create/service", 0xFF10B981),
        option("home_work", "List a Property", "Rent or sell property", "/create/property", 0xFFF59E0B),
        option("business", "Create a Business Page", "Get discovered locally", "/create/business", 0xFFEF4444),
        option("storefront", "Open a Shop", "Your dedicated storefront", "/create/shop", 0xFF8B5CF6),
        option("trending_up", "Create Ad Campaign", "Promote your listings", "/create/ad", 0xFF06B6D4, true),
    };
    return all;
}

const QList<OfferingChoice> &offeringChoices()
{
    static const QList<OfferingChoice> all{
        choice("products", "Sell products", "shopping_bag"),
        choice("services", "Offer services", "handyman"),
        choice("business", "Run a business", "business"),
        choice("wholesale", "Wholesale", "inventory_2"),
    };
    return all;
}

bool highlighted(const QString &route, const QStringList &offerings)
{
    // Two offerings light the same two cards: "wholesale" alone already highlights both Sell a
    // Product and Open a Shop.
    if (route == kProduct || route == kShop)
        return offerings.contains(QStringLiteral("products")) || offerings.contains(QStringLiteral("wholesale"));
    if (route == kService)
        return offerings.contains(QStringLiteral("services"));
    if (route == kBusiness)
        return offerings.contains(QStringLiteral("business"));
    // A route without a case above, such as /create/property, stays unhighlighted whatever the
    // offerings are.
    return false;
}

QList<CreateOption> orderedOptions(const QStringList &offerings)
{
    // Two lists filled in one pass keep the table order within each group. With only "services"
    // offered, Offer a Service comes first and the other five follow as they stand in the table.
    QList<CreateOption> first;
    QList<CreateOption> rest;
    // Taken by value, because the table is shared and constant while the highlight and border
    // belong to this call.
    for (CreateOption o : createOptions()) {
        o.highlighted = highlighted(o.route, offerings);
        o.borderColor = withAlpha(o.color, o.highlighted ? 0.6 : 0.2);
        o.borderWidth = o.highlighted ? 2 : 1.5;
        (o.highlighted ? first : rest).append(o);
    }
    return first + rest;
}

QList<OfferingChoice> offeringChips(const QStringList &offerings)
{
    QList<OfferingChoice> chips;
    for (const QString &key : offerings) {
        OfferingChoice chip{key, key, QString()};
        for (const OfferingChoice &known : offeringChoices()) {
            if (known.key == key)
                chip = known;
        }
        chips.append(chip);
    }
    return chips;
}

// ---- the offerings question ----

OfferingsSelectorState::OfferingsSelectorState(QStringList initial, SaveAction onSave, QObject *parent)
    : QObject(parent), m_selection(std::move(initial)), m_onSave(std::move(onSave))
{
    // toggle() removes one occurrence at a time, so a key stored twice would still be chosen after
    // a tap meant to remove it.
    m_selection.removeDuplicates();
}

void OfferingsSelectorState::toggle(const QString &key)
{
    // canContinue() is derived, so it is compared before and after the change. Removing the only
    // key turns it false and signals; adding a second key leaves it true and does not.
    const bool could = canContinue();
    if (!m_selection.removeOne(key))
        m_selection.append(key);
    Q_EMIT selectionChanged();
    if (could != canContinue())
        Q_EMIT canContinueChanged();
}

void OfferingsSelectorState::submit()
{
    // Also stops a second submit while a save is running, since canContinue() is false then.
    if (!canContinue())
        return;
    // Set before the action runs, so that an action which finishes at once can still clear it; the
    // other order would leave the spinner on.
    setSaving(true);
    if (m_onSave)
        m_onSave(m_selection);
}

void OfferingsSelectorState::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    const bool could = canContinue();
    m_saving = saving;
    Q_EMIT savingChanged();
    if (could != canContinue())
        Q_EMIT canContinueChanged();
}

// ---- the hub ----

CreateHubScreenState::CreateHubScreenState(QObject *parent) : ui::ScreenState(parent) {}

CreateHubScreenState::~CreateHubScreenState() = default;

QVariantList CreateHubScreenState::options() const
{
    return variants(orderedOptions(m_offerings));
}

QVariantList CreateHubScreenState::chips() const
{
    // update() takes the offerings from the profile without looking at the guest flag, so they can
    // be filled while the user counts as not authenticated.
    if (!m_authenticated)
        return {};
    return variants(offeringChips(m_offerings));
}

QVariantList CreateHubScreenState::choices() const
{
    return variants(offeringChoices());
}

void CreateHubScreenState::started()
{
    // Every auth event counts: a sign-in, a sign-out, a switch of account. Looked at on the next turn:
    // reading the profile while the user is still being handed out would build the profile inside
    // that hand-out, which the container refuses as a circular dependency.
    m_userWatch = container().listen(
        currentUserProvider, [this] { QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection); },
        false);
    m_profileWatch = container().listen(profile::myProfileProvider, [this] { onProfile(); }, false);
    // Fills the cached values from what the providers hold now, without waiting for a first
    // change.
    update();
}

std::optional<data::Profile> CreateHubScreenState::currentProfile() const
{
    const auto value = container().read(profile::myProfileProvider);
    if (value.hasError())
        return std::nullopt;
    // The outer optional is empty when there is no value yet, the inner one when the value says
    // there is no profile; both count as none.
    const std::optional<std::optional<data::Profile>> profile = value.valueOrNull();
    if (!profile || !*profile)
        return std::nullopt;
    // While the profile loads again after a save the one loaded before is used, but never another
    // user's.
    const std::optional<backend::AuthUser> user = container().read(currentUserProvider);
    if (!user || (*profile)->id() != user->id())
        return std::nullopt;
    return **profile;
}

bool CreateHubScreenState::isAuthenticated() const
{
    return !guestMode && container().read(backendClientProvider)->currentSession().has_value();
}

void CreateHubScreenState::update()
{
    const bool authenticated = isAuthenticated();
    const std::optional<data::Profile> profile = currentProfile();
    const QStringList offerings = profile ? profile->sellerOfferings() : QStringList();
    // Must be worked out before the members are overwritten below.
    const bool changed = authenticated != m_authenticated || offerings != m_offerings;
    m_authenticated = authenticated;
    m_offerings = offerings;
    // Editing can only start while authenticated, so when this clears it, the session flag has
    // just changed too and the contentChanged at the end covers both.
    if (!m_authenticated)
        m_editing = false;

    const bool question = m_authenticated && (m_offerings.isEmpty() || m_editing);
    // A selector already on screen is kept, so a profile reload does not discard keys chosen but
    // not yet saved. The offerings passed here are only its starting selection.
    if (question && !m_selector) {
        m_selector = new OfferingsSelectorState(m_offerings, [this](const QStringList &keys) { saveOfferings(keys); },
                                                this);
        Q_EMIT selectorChanged();
    } else if (!question && m_selector) {
        // Deleted later, because a call from the selector itself, submit() through runSave(), may
        // still be on the stack. The QPointer would clear itself only at the real deletion, so it
        // is reset by hand.
        m_selector->deleteLater();
        m_selector = nullptr;
        Q_EMIT selectorChanged();
    }
    if (changed)
        Q_EMIT contentChanged();
}

void CreateHubScreenState::onProfile()
{
    // Comes first so that newly stored offerings can take the question away; m_selector is then
    // null and there is no spinner left to stop. While the value is still loading the flag stays
    // set, and a later call ends the save.
    update();
    const auto value = container().read(profile::myProfileProvider);
    if (!m_awaitingReload || value.isLoading())
        return;
    // The save and the reload have ended. The write's own failure is not told by the repository, so
    // a selector still on screen (nothing stored) goes back from the spinner to "Continue".
    m_awaitingReload = false;
    if (value.hasError())
        messages().show(ui::MessageBar::plain(saveFailedPrefix() + value.errorMessage()));
    if (m_selector)
        m_selector->setSaving(false);
}

void CreateHubScreenState::edit()
{
    if (!m_authenticated || m_editing)
        return;
    m_editing = true;
    // update() signals contentChanged only for a changed session flag or changed offerings, so the
    // editing flag needs its own signal.
    Q_EMIT contentChanged();
    update();
}

void CreateHubScreenState::stopEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    Q_EMIT contentChanged();
    // Drops the selector together with its unsaved choice when offerings are stored; without any,
    // the question stays.
    update();
}

void CreateHubScreenState::openOption(const QString &route, QQuickItem *page)
{
    if (!isAttached())
        return;
    const auto found = std::find_if(createOptions().cbegin(), createOptions().cend(),
                                    [&route](const CreateOption &o) { return o.route == route; });
    if (found == createOptions().cend())
        return;
    // Checked before the session, so a visitor also gets the coming-soon sheet here and not the
    // sign-up dialog.
    if (found->comingSoon) {
        shared::showComingSoon(page, comingSoonName());
        return;
    }
    // Asked now, not taken from the last update: a guest flag set meanwhile counts. (No update here:
    // it could rebuild the card being tapped.)
    if (isAuthenticated())
        router().push(route);
    else
        launch(runSignUpDialog(page));
}

QCoro::Task<void> CreateHubScreenState::runSignUpDialog(QPointer<QQuickItem> page)
{
    const std::optional<QVariant> answer = co_await guard(ui::showModal(page.data(), kSignUpDialog));
    // The content of the answer does not matter: any answer leads to the splash route, and none
    // leaves the user on the hub.
    if (answer)
        router().go(kSplash);
}

void CreateHubScreenState::signUp()
{
    if (isAttached())
        router().go(kSplash);
}

void CreateHubScreenState::saveOfferings(const QStringList &keys)
{
    if (isAttached())
        launch(runSave(keys));
}

QCoro::Task<void> CreateHubScreenState::runSave(QStringList keys)
{
    const std::optional<backend::AuthUser> user = container().read(currentUserProvider);
    if (user) {
        const QString failure = co_await guard(storeOfferings(&container(), user->id(), keys));
        if (failure.isEmpty()) {
            // The reload has only just been asked for; the spinner ends once it has ended (onProfile).
            m_awaitingReload = true;
        } else {
            messages().show(ui::MessageBar::plain(saveFailedPrefix() + failure));
            if (m_selector)
                m_selector->setSaving(false);
        }
    } else if (m_selector) {
        // Nothing to store without a user, and nothing to wait for.
        m_selector->setSaving(false);
    }
    // Editing ends whether or not the write succeeded. After a failure the earlier offerings are
    // still there, so update() drops the selector and the list returns with them. A first choice
    // is not an edit: its selector stays, ready for another try.
    if (m_editing) {
        m_editing = false;
        Q_EMIT contentChanged();
        update();
    }
}

} // namespace kavri::create
