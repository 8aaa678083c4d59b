#include "features/businesses/screens/business_detail_screen_state.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/theme/app_theme.h"
#include "core/ui/message_bars.h"
#include "features/businesses/providers/business_providers.h"
#include "features/businesses/screens/businesses_screen_state.h"
#include "features/listings/providers/listing_detail_provider.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/businesses/widgets/business_edit_sheet.h"

#include <cmath>

namespace kavri::businesses {

using data::Business;
using data::Review;

const state::FutureProviderFamily<QList<Review>, QString> bizReviewsProvider{
    QStringLiteral("bizReviewsProvider"), [](state::Ref &ref, QString id) -> QCoro::Task<QList<Review>> {
        const auto repo = ref.watch(listings::reviewsRepoProvider);
        co_return co_await repo->getForEntity(data::ReviewEntityType::business, id, 5);
    }};

namespace {
QString encodedSegment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QVariantMap contactRow(const char *icon, const char *label, const QString &value)
{
    return {{QStringLiteral("icon"), QString::fromLatin1(icon)},
            {QStringLiteral("label"), QString::fromLatin1(label)},
            {QStringLiteral("value"), value}};
}

QCoro::Task<std::optional<QString>> conversationWith(state::ProviderContainer *container, QString otherUserId)
{
    try {
        co_return co_await container->readFuture(messaging::getOrCreateConversationProvider(otherUserId));
    } catch (...) {
        // Nobody signed in, the owner on the own page, or the backend failed: the button stays silent.
        qCInfo(lcFeatures) << "no conversation with the business owner:" << currentFailureText();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> editInSheet(QQuickItem *page, QString id)
{
    try {
        co_return co_await shared::showBusinessEditSheet(page, id);
    } catch (...) {
        qCWarning(lcFeatures) << "the business edit sheet failed:" << currentFailureText();
    }
    co_return false;
}
} // namespace

std::optional<QUrl> BusinessPageTexts::callUrl(const Business &business)
{
    const QString phone = business.phone().value_or(QString());
    if (phone.trimmed().isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // Decoded mode: every character is part of the number, so "?", "#" or "/" cannot start another
    // part of the address.
    url.setPath(phone, QUrl::DecodedMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> BusinessPageTexts::websiteUrl(const Business &business)
{
    if (!business.website())
        return std::nullopt;
    const QString website = business.website()->trimmed();
    QUrl url;
    if (website.startsWith(QLatin1String("http"))) {
        url = QUrl(website, QUrl::StrictMode);
    } else {
        // Read as a typed address ("amani.example/menu"), then made https.
        url = QUrl::fromUserInput(website);
        url.setScheme(QStringLiteral("https"));
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

QVariantList BusinessPageTexts::contactRows(const Business &business)
{
    QVariantList rows;
    if (business.phone())
        rows.append(contactRow("phone", "Phone", *business.phone()));
    if (business.email())
        rows.append(contactRow("email", "Email", *business.email()));
    if (business.website())
        rows.append(contactRow("language", "Website", *business.website()));
    if (business.address())
        rows.append(contactRow("place", "Address", *business.address()));
    return rows;
}

int BusinessPageTexts::wholeStars(double rating)
{
    return static_cast<int>(std::clamp(std::round(rating), 0.0, 5.0));
}

QVariantList BusinessPageTexts::reviewRows(const QList<Review> &reviews)
{
    QVariantList rows;
    for (const Review &review : reviews) {
        const std::optional<QString> &name = review.reviewerName();
        rows.append(QVariantMap{
            {QStringLiteral("id"), review.id()},
            {QStringLiteral("name"), name.value_or(QStringLiteral("Anonymous"))},
            {QStringLiteral("letter"), name && !name->isEmpty() ? DirectoryTexts::logoLetter(*name) : QStringLiteral("U")},
            {QStringLiteral("photo"), review.reviewerPhoto().value_or(QString())},
            {QStringLiteral("stars"), wholeStars(review.rating())},
            {QStringLiteral("comment"), review.comment().value_or(QString())},
        });
    }
    return rows;
}

QString BusinessPageTexts::shareText(const Business &business)
{
    return business.businessName() + QStringLiteral(" on KAVRI");
}

BusinessDetailScreenState::BusinessDetailScreenState(QObject *parent) : ScreenState(parent) {}

BusinessDetailScreenState::~BusinessDetailScreenState() = default;

void BusinessDetailScreenState::setItemId(const QString &id)
{
    if (m_itemId == id)
        return;
    m_itemId = id;
    emit itemIdChanged();
}

void BusinessDetailScreenState::started()
{
    // A failure met on an earlier opening is not kept: this opening asks again.
    listings::forgetFailure(container(), businessDetailProvider(m_itemId));
    listings::forgetFailure(container(), bizReviewsProvider(m_itemId));
    m_businessWatch = container().listen(businessDetailProvider(m_itemId), [this] { onBusiness(); }, true);
    m_userWatch = container().listen(state::userKeyProvider, [this] { emit businessChanged(); });
}

void BusinessDetailScreenState::onBusiness()
{
    const auto value = container().read(businessDetailProvider(m_itemId));
    if (!value.isLoading() && value.hasValue() && !value.hasError()) {
        const bool reload = m_loadedOnce;
        m_business = *value.valueOrNull();
        if (m_business) {
            m_loadedOnce = true;
            if (!m_reviewsWatch.isActive())
                m_reviewsWatch = container().listen(bizReviewsProvider(m_itemId), [this] { emit reviewsChanged(); },
                                                    true);
        }
        emit businessChanged();
        if (reload && m_business)
            emit businessReloaded();
        return;
    }
    emit businessChanged();
}

QString BusinessDetailScreenState::phase() const
{
    if (!isAttached())
        return QStringLiteral("loading");
    return ui::recordPagePhase(container().read(businessDetailProvider(m_itemId)), m_loadedOnce, m_business.has_value());
}

QString BusinessDetailScreenState::errorText() const
{
    if (!isAttached())
        return {};
    const auto value = container().read(businessDetailProvider(m_itemId));
    return value.hasError() ? QStringLiteral("Failed to load: ") + value.errorMessage() : QString();
}

QVariant BusinessDetailScreenState::businessValue() const
{
    return m_business ? QVariant::fromValue(*m_business) : QVariant();
}

bool BusinessDetailScreenState::isOwner() const
{
    if (!isAttached() || !m_business)
        return false;
    const auto user = container().read(backendClientProvider)->currentUser();
    return user && user->id() == m_business->ownerId();
}

QString BusinessDetailScreenState::logoLetter() const
{
    return DirectoryTexts::logoLetter(m_business ? m_business->businessName() : QString());
}

QVariantList BusinessDetailScreenState::contactRows() const
{
    return m_business ? BusinessPageTexts::contactRows(*m_business) : QVariantList();
}

QString BusinessDetailScreenState::reviewsState() const
{
    if (!isAttached() || !m_reviewsWatch.isActive())
        return QStringLiteral("loading");
    const auto value = container().read(bizReviewsProvider(m_itemId));
    if (value.isLoading() && !value.hasValue())
        return QStringLiteral("loading");
    if (value.hasError())
        return QStringLiteral("failed");
    return value.valueOr({}).isEmpty() ? QStringLiteral("empty") : QStringLiteral("shown");
}

QVariantList BusinessDetailScreenState::reviewRows() const
{
    if (reviewsState() != QLatin1String("shown"))
        return {};
    return BusinessPageTexts::reviewRows(container().read(bizReviewsProvider(m_itemId)).valueOr({}));
}

QColor BusinessDetailScreenState::gradientStart()
{
    return QColor::fromRgb(theme::palette::premium);
}

QColor BusinessDetailScreenState::gradientEnd()
{
    return QColor::fromRgb(0xFF4C1D95);
}

void BusinessDetailScreenState::back()
{
    if (isAttached())
        router().pop();
}

void BusinessDetailScreenState::reload()
{
    if (!isAttached())
        return;
    container().invalidate(businessDetailProvider(m_itemId));
    if (container().exists(bizReviewsProvider(m_itemId)))
        container().invalidate(bizReviewsProvider(m_itemId));
}

void BusinessDetailScreenState::call()
{
    if (!isAttached() || !m_business)
        return;
    if (const auto url = BusinessPageTexts::callUrl(*m_business))
        launch(runLaunch(*url));
}

void BusinessDetailScreenState::openWebsite()
{
    if (!isAttached() || !m_business)
        return;
    if (const auto url = BusinessPageTexts::websiteUrl(*m_business))
        launch(runLaunch(*url));
}

QCoro::Task<void> BusinessDetailScreenState::runLaunch(QUrl url)
{
    const auto launcher = container().read(urlLauncherProvider);
    const bool openable = co_await guard(launcher->canLaunch(url));
    if (openable)
        co_await guard(launcher->launch(url));
}

void BusinessDetailScreenState::message()
{
    if (!isAttached() || !m_business || m_chatBusy)
        return;
    launch(runMessage());
}

QCoro::Task<void> BusinessDetailScreenState::runMessage()
{
    const Business business = *m_business;
    m_chatBusy = true;
    const std::optional<QString> conversation = co_await guard(conversationWith(&container(), business.ownerId()));
    m_chatBusy = false;
    if (!conversation)
        co_return;
    QVariantMap extra{
        {QStringLiteral("otherUserId"), business.ownerId()},
        {QStringLiteral("otherUserName"), business.businessName()},
    };
    extra.insert(QStringLiteral("otherUserPhoto"), business.logoUrl() ? QVariant(*business.logoUrl()) : QVariant());
    router().push(QStringLiteral("/chat/") + encodedSegment(*conversation), extra);
}

void BusinessDetailScreenState::share()
{
    if (isAttached() && m_business)
        launch(runShare());
}

QCoro::Task<void> BusinessDetailScreenState::runShare()
{
    const auto sheet = container().read(shareSheetProvider);
    const platform::SharedVia via = co_await guard(sheet->share(BusinessPageTexts::shareText(*m_business)));
    // The desktop's share is the clipboard: say so, or the tap seems to do nothing.
    if (via == platform::SharedVia::Clipboard)
        messages().show(ui::MessageBar::plain(QStringLiteral("Copied — paste it anywhere.")));
}

void BusinessDetailScreenState::edit(QQuickItem *page)
{
    if (!isAttached() || !m_business || m_editBusy || !isOwner())
        return;
    launch(runEdit(page));
}

QCoro::Task<void> BusinessDetailScreenState::runEdit(QQuickItem *page)
{
    m_editBusy = true;
    const bool saved = co_await guard(editInSheet(page, m_itemId));
    m_editBusy = false;
    // The sheet may have asked for the page again already; one request is enough.
    if (saved && !container().read(businessDetailProvider(m_itemId)).isLoading())
        container().invalidate(businessDetailProvider(m_itemId));
}

} // namespace kavri::businesses
