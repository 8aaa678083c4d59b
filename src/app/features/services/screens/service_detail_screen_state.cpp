/*
 * Turns a loaded service into what its page shows and carries out the page's actions. ServiceTexts
 * holds the pure formatting, also used by the booking sheet, while the screen state answers each
 * property from m_service and gives empty values until one is there. Actions check that the screen
 * is attached and has a service before they start, and those limited to certain viewers check that
 * too. An owner's edit is saved through the container, whose providers are then invalidated so
 * that the new values are read.
 */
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
#include "features/listings/widgets/listing_actions.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/services/providers/service_detail_provider.h"
#include "features/services/providers/service_providers.h"
#include "features/services/widgets/booking_sheet.h"

#include <QPointer>
#include <QQuickItem>

#include <cmath>

namespace kavri::services {

using data::Review;
using data::Service;

namespace {

// Trims before taking the letter, so "  amina" gives "A" and a name of nothing but spaces gives
// the fallback.
QString firstLetter(const QString &name, const QString &fallback)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed.left(1).toUpper();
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
    // Reached only when the update finished without throwing. Invalidating earlier could let the
    // page and the lists load the old values again.
    container->invalidate(serviceDetailProvider(id));
    container->invalidate(home::featuredServicesProvider);
    container->invalidate(myServicesProvider);
}

} // namespace

QString ServiceTexts::packagePrice(const QString &currency, double price)
{
    const QString prefix = currency + QLatin1Char(' ');
    // The larger limit has to be tested first: 1,250,000 also passes the test for thousands and
    // would come out as "1250K".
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
    // The callback supplies the letter, the age and the rating. A review without a valid creation
    // time gets an empty age, as there is nothing to measure from `now`.
    return shared::reviewRows(reviews, [&now](const Review &review) {
        return QVariantMap{
            {QStringLiteral("letter"), firstLetter(review.reviewerName().value_or(QString()), QStringLiteral("U"))},
            {QStringLiteral("age"), review.createdAt().isValid() ? ui::timeAgo(review.createdAt(), now) : QString()},
            {QStringLiteral("rating"), review.rating()},
        };
    });
}

ServiceDetailScreenState::ServiceDetailScreenState(QObject *parent) : DetailScreenState(parent) {}

ServiceDetailScreenState::~ServiceDetailScreenState() = default;

void ServiceDetailScreenState::started()
{
    // Nothing else in this class assigns m_service: it is handed to the base class here, together
    // with the providers to follow and the start of the error text. The other methods therefore
    // test it before use, or are entered only once it is set.
    followRecord(serviceDetailProvider, m_service, &Service::providerId, serviceReviewsProvider,
                 QStringLiteral("Failed to load service: "));
}

void ServiceDetailScreenState::recordShown()
{
    if (m_packageChosen)
        return;
    // Set even when the service has no packages, so packages that first arrive with a later reload
    // are not selected without a tap.
    m_packageChosen = true;
    if (!m_service->packages().isEmpty()) {
        m_selectedPackage = m_service->packages().constFirst().id();
        emit selectedPackageChanged();
    }
}

QString ServiceDetailScreenState::providerName() const
{
    return m_service ? ServiceTexts::providerName(*m_service) : QString();
}

QString ServiceDetailScreenState::providerLetter() const
{
    // A missing service, a missing name and an empty name all reach the helper as an empty string,
    // and so all give "P".
    return ServiceTexts::providerLetter(m_service ? m_service->providerName().value_or(QString()) : QString());
}

QString ServiceDetailScreenState::experienceText() const
{
    // Tests whether a number is present, not whether it is above zero: a stored 0 still reads "0
    // years experience".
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
    return reviewsPhase(QStringLiteral("none"));
}

QVariantList ServiceDetailScreenState::reviewRows() const
{
    // Rows are given only in the "shown" phase, so the list and the phase the view reads cannot
    // disagree. Ages are worked out at each read from the clock provider, which lets the time be
    // replaced.
    if (reviewsState() != QLatin1String("shown"))
        return {};
    return ServiceTexts::reviewRows(reviews(),
                                    container().read(ui::clockProvider).now());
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
        shareText(ServiceTexts::shareText(*m_service), shareCopiedText());
}

void ServiceDetailScreenState::openChat()
{
    if (isAttached() && m_service)
        chatWith(messaging::getOrCreateConversationProvider,
                 {m_service->providerId(), ServiceTexts::providerName(*m_service), m_service->providerPhoto(),
                  QStringLiteral("provider")});
}

void ServiceDetailScreenState::openBooking(QQuickItem *page)
{
    // Only the owner is turned away. A guest may open the sheet and is asked to sign in if the
    // confirmation fails for that reason.
    if (isAttached() && m_service && viewer() != QLatin1String("owner"))
        launch(runOpenBooking(page));
}

QCoro::Task<void> ServiceDetailScreenState::runOpenBooking(QQuickItem *page)
{
    // The chosen id outlives reloads, so it may name a package the service no longer has. No match
    // leaves this empty, and the sheet then keeps the package its form already held.
    std::optional<data::ServicePackage> initial;
    for (const data::ServicePackage &package : m_service->packages())
        if (m_selectedPackage && package.id() == *m_selectedPackage)
            initial = package;
    // The sheet takes the service by value, so a reload that replaces m_service while it is open
    // does not change what is being booked.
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
    // The save callback captures the container and a copy of the id, not this object, so saving
    // does not depend on the screen still being there. The container itself must outlive the
    // sheet.
    state::ProviderContainer *providers = &container();
    const QString id = itemId();
    listings::showEditListingSheet(page, values, [providers, id](QString title, QString description, double price) {
        return saveService(providers, id, std::move(title), std::move(description), price);
    });
}

void ServiceDetailScreenState::writeReview(QQuickItem *page)
{
    if (isAttached() && m_service && canWriteReview())
        launch(listings::showWriteReviewDialog(page, itemId(), data::ReviewEntityType::service, reloadAfterReview()));
}

} // namespace kavri::services
