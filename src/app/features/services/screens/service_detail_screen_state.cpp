#include "features/services/screens/service_detail_screen_state.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "core/ui/relative_time.h"
#include "data/models/record_format.h"
#include "features/home/providers/home_provider.h"
#include "features/listings/providers/listing_detail_provider.h"
#include "features/listings/widgets/listing_actions.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/services/providers/service_detail_provider.h"
#include "features/services/providers/service_providers.h"
#include "features/services/widgets/booking_sheet.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>

#include <cmath>

namespace kavri::services {

using data::Review;
using data::Service;

namespace {

QString encodedSegment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString firstLetter(const QString &name, const QString &fallback)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed.left(1).toUpper();
}

// The outcome without the State (a guarded await must not sit inside a catch-all).
QCoro::Task<std::optional<QString>> conversationWith(state::ProviderContainer *container, QString otherUserId)
{
    try {
        co_return co_await container->readFuture(messaging::getOrCreateConversationProvider(otherUserId));
    } catch (...) {
        // Nobody signed in, the provider is the viewer, or the backend failed: the button stays silent.
        qCInfo(lcFeatures) << "no conversation with the provider:" << currentFailureText();
    }
    co_return std::nullopt;
}

QCoro::Task<void> saveService(state::ProviderContainer *container, QString id, QString title, QString description,
                              double price)
{
    const auto repository = container->read(servicesRepoProvider);
    backend::Json changes{{"title", title.toStdString()},
                          {"description", description.toStdString()},
                          {"starting_price", price}};
    // Named: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<void> updating = repository->updateService(id, std::move(changes));
    co_await std::move(updating);
    container->invalidate(serviceDetailProvider(id));
    container->invalidate(home::featuredServicesProvider);
    container->invalidate(myServicesProvider);
}

QCoro::Task<void> refreshAfterReview(state::ProviderContainer *container, QString id)
{
    container->invalidate(serviceReviewsProvider(id));
    container->invalidate(serviceDetailProvider(id));
    co_return;
}

} // namespace

QString ServiceTexts::packagePrice(const QString &currency, double price)
{
    const QString prefix = currency + QLatin1Char(' ');
    if (price >= 1'000'000)
        return prefix + data::formatFixed(price / 1'000'000, 1) + QLatin1Char('M');
    if (price >= 1'000)
        return prefix + data::formatFixed(price / 1'000, 0) + QLatin1Char('K');
    return prefix + data::formatFixed(price, 0);
}

QString ServiceTexts::providerName(const Service &service)
{
    return service.providerName().value_or(QStringLiteral("Provider"));
}

QString ServiceTexts::providerLetter(const QString &shownName)
{
    return firstLetter(shownName, QStringLiteral("P"));
}

QString ServiceTexts::ratingLine(const Service &service)
{
    return data::formatFixed(service.rating(), 1) + QStringLiteral(" (") + QString::number(service.reviewCount()) +
           QStringLiteral(" reviews)");
}

QString ServiceTexts::shareText(const Service &service)
{
    return service.title() + QStringLiteral(" by ") + service.providerName().value_or(QStringLiteral("a provider")) +
           QStringLiteral(" on KAVRI");
}

QVariantList ServiceTexts::packageRows(const Service &service)
{
    QVariantList rows;
    for (const data::ServicePackage &package : service.packages()) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), package.id()},
            {QStringLiteral("name"), package.packageName()},
            {QStringLiteral("price"), packagePrice(service.currency(), package.price())},
            {QStringLiteral("deliveryTime"), package.deliveryTime().value_or(QString())},
            {QStringLiteral("description"), package.description().value_or(QString())},
        });
    }
    return rows;
}

QVariantList ServiceTexts::reviewRows(const QList<Review> &reviews, const QDateTime &now)
{
    QVariantList rows;
    for (const Review &review : reviews) {
        const QString name = review.reviewerName().value_or(QString());
        rows.append(QVariantMap{
            {QStringLiteral("id"), review.id()},
            {QStringLiteral("name"), review.reviewerName().value_or(QStringLiteral("Anonymous"))},
            {QStringLiteral("letter"), firstLetter(name, QStringLiteral("U"))},
            {QStringLiteral("photo"), review.reviewerPhoto().value_or(QString())},
            {QStringLiteral("age"), review.createdAt().isValid() ? ui::timeAgo(review.createdAt(), now) : QString()},
            {QStringLiteral("rating"), review.rating()},
            {QStringLiteral("comment"), review.comment().value_or(QString())},
        });
    }
    return rows;
}

ServiceDetailScreenState::ServiceDetailScreenState(QObject *parent) : ScreenState(parent) {}

ServiceDetailScreenState::~ServiceDetailScreenState() = default;

void ServiceDetailScreenState::setItemId(const QString &id)
{
    if (m_itemId == id)
        return;
    m_itemId = id;
    emit itemIdChanged();
}

void ServiceDetailScreenState::started()
{
    // A failure met on an earlier opening is not kept: this opening asks again.
    listings::forgetFailure(container(), serviceDetailProvider(m_itemId));
    listings::forgetFailure(container(), serviceReviewsProvider(m_itemId));
    m_serviceWatch = container().listen(serviceDetailProvider(m_itemId), [this] { onService(); }, true);
    // Who owns the page is read from the session again when the user changes.
    m_userWatch = container().listen(state::userKeyProvider, [this] { emit serviceChanged(); });
}

void ServiceDetailScreenState::onService()
{
    const auto value = container().read(serviceDetailProvider(m_itemId));
    if (!value.isLoading() && value.hasValue() && !value.hasError()) {
        m_service = *value.valueOrNull();
        if (m_service) {
            m_loadedOnce = true;
            if (!m_packageChosen) {
                m_packageChosen = true;
                if (!m_service->packages().isEmpty()) {
                    m_selectedPackage = m_service->packages().constFirst().id();
                    emit selectedPackageChanged();
                }
            }
            if (!m_reviewsWatch.isActive())
                m_reviewsWatch = container().listen(serviceReviewsProvider(m_itemId), this,
                                                    &ServiceDetailScreenState::reviewsChanged, true);
        }
    }
    emit serviceChanged();
}

std::optional<QString> ServiceDetailScreenState::viewerId() const
{
    if (!isAttached())
        return std::nullopt;
    const auto user = container().read(backendClientProvider)->currentUser();
    if (!user)
        return std::nullopt;
    return user->id();
}

QString ServiceDetailScreenState::phase() const
{
    if (!isAttached())
        return QStringLiteral("loading");
    return ui::recordPagePhase(container().read(serviceDetailProvider(m_itemId)), m_loadedOnce, m_service.has_value());
}

QString ServiceDetailScreenState::errorText() const
{
    if (!isAttached())
        return {};
    const auto value = container().read(serviceDetailProvider(m_itemId));
    return value.hasError() ? QStringLiteral("Failed to load service: ") + value.errorMessage() : QString();
}

QVariant ServiceDetailScreenState::serviceValue() const
{
    return m_service ? QVariant::fromValue(*m_service) : QVariant();
}

QString ServiceDetailScreenState::viewer() const
{
    const auto id = viewerId();
    if (!id)
        return QStringLiteral("guest");
    return m_service && *id == m_service->providerId() ? QStringLiteral("owner") : QStringLiteral("visitor");
}

QString ServiceDetailScreenState::providerName() const
{
    return m_service ? ServiceTexts::providerName(*m_service) : QString();
}

QString ServiceDetailScreenState::providerLetter() const
{
    return ServiceTexts::providerLetter(m_service ? m_service->providerName().value_or(QString()) : QString());
}

QString ServiceDetailScreenState::experienceText() const
{
    if (!m_service || !m_service->experienceYears())
        return {};
    return QString::number(*m_service->experienceYears()) + QStringLiteral(" years experience");
}

QString ServiceDetailScreenState::ratingLine() const
{
    return m_service ? ServiceTexts::ratingLine(*m_service) : QString();
}

QString ServiceDetailScreenState::descriptionText() const
{
    return m_service ? m_service->description().value_or(QString()) : QString();
}

QVariantList ServiceDetailScreenState::packageRows() const
{
    return m_service ? ServiceTexts::packageRows(*m_service) : QVariantList();
}

QString ServiceDetailScreenState::reviewsState() const
{
    if (!isAttached() || !m_reviewsWatch.isActive())
        return QStringLiteral("loading");
    const auto value = container().read(serviceReviewsProvider(m_itemId));
    if (value.isLoading() && !value.hasValue())
        return QStringLiteral("loading");
    if (value.hasError())
        return QStringLiteral("none");
    return value.valueOr({}).isEmpty() ? QStringLiteral("empty") : QStringLiteral("shown");
}

QVariantList ServiceDetailScreenState::reviewRows() const
{
    if (reviewsState() != QLatin1String("shown"))
        return {};
    return ServiceTexts::reviewRows(container().read(serviceReviewsProvider(m_itemId)).valueOr({}),
                                    container().read(ui::clockProvider).now());
}

void ServiceDetailScreenState::back()
{
    if (isAttached())
        router().pop();
}

void ServiceDetailScreenState::reload()
{
    if (!isAttached())
        return;
    container().invalidate(serviceDetailProvider(m_itemId));
    if (container().exists(serviceReviewsProvider(m_itemId)))
        container().invalidate(serviceReviewsProvider(m_itemId));
}

void ServiceDetailScreenState::selectPackage(const QString &packageId)
{
    if (m_selectedPackage == packageId)
        return;
    m_selectedPackage = packageId;
    emit selectedPackageChanged();
}

void ServiceDetailScreenState::share()
{
    if (isAttached() && m_service)
        launch(runShare());
}

QCoro::Task<void> ServiceDetailScreenState::runShare()
{
    const auto sheet = container().read(shareSheetProvider);
    const platform::SharedVia via = co_await guard(sheet->share(ServiceTexts::shareText(*m_service)));
    if (via == platform::SharedVia::Clipboard)
        messages().show(ui::MessageBar::plain(shareCopiedText()));
}

void ServiceDetailScreenState::openChat()
{
    if (!isAttached() || !m_service || m_chatBusy)
        return;
    launch(runOpenChat());
}

QCoro::Task<void> ServiceDetailScreenState::runOpenChat()
{
    const Service service = *m_service;
    m_chatBusy = true;
    const std::optional<QString> conversation =
        co_await guard(conversationWith(&container(), service.providerId()));
    m_chatBusy = false;
    if (!conversation)
        co_return;
    QVariantMap extra{
        {QStringLiteral("otherUserId"), service.providerId()},
        {QStringLiteral("otherUserName"), ServiceTexts::providerName(service)},
    };
    extra.insert(QStringLiteral("otherUserPhoto"),
                 service.providerPhoto() ? QVariant(*service.providerPhoto()) : QVariant());
    router().push(QStringLiteral("/chat/") + encodedSegment(*conversation), extra);
}

void ServiceDetailScreenState::openBooking(QQuickItem *page)
{
    if (isAttached() && m_service && viewer() != QLatin1String("owner"))
        launch(runOpenBooking(page));
}

QCoro::Task<void> ServiceDetailScreenState::runOpenBooking(QQuickItem *page)
{
    std::optional<data::ServicePackage> initial;
    for (const data::ServicePackage &package : m_service->packages())
        if (m_selectedPackage && package.id() == *m_selectedPackage)
            initial = package;
    QCoro::Task<bool> booking = showBookingSheet(page, *m_service, initial);
    const bool booked = co_await guard(std::move(booking));
    if (booked)
        messages().show(ui::MessageBar::success(bookedText()).withRadius(12));
}

void ServiceDetailScreenState::edit(QQuickItem *page)
{
    if (!isAttached() || !m_service || viewer() != QLatin1String("owner"))
        return;
    listings::EditListingValues values;
    values.title = m_service->title();
    values.description = m_service->description().value_or(QString());
    values.price = m_service->startingPrice();
    values.currency = m_service->currency();
    values.priceLabel = QStringLiteral("Starting price");
    state::ProviderContainer *providers = &container();
    const QString id = m_itemId;
    listings::showEditListingSheet(page, values, [providers, id](QString title, QString description, double price) {
        return saveService(providers, id, std::move(title), std::move(description), price);
    });
}

void ServiceDetailScreenState::writeReview(QQuickItem *page)
{
    if (isAttached() && m_service && canWriteReview())
        launch(runWriteReview(page));
}

QCoro::Task<void> ServiceDetailScreenState::runWriteReview(QQuickItem *page)
{
    state::ProviderContainer *providers = &container();
    const QString id = m_itemId;
    // Named: g++ 12 destroys a temporary made inside a co_await expression (here the lambda) twice.
    std::function<QCoro::Task<void>()> refresh = [providers, id] { return refreshAfterReview(providers, id); };
    QCoro::Task<void> writing = listings::showWriteReviewDialog(page, id, data::ReviewEntityType::service,
                                                               std::move(refresh));
    co_await std::move(writing);
}

} // namespace kavri::services
