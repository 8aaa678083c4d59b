/*
 * Turns the filled-in service form into a request that creates the service. The setters and
 * submit() lean on the shared posting notifier: submit() gives sendForm() one callback that sends
 * and one that reloads the lists a new service belongs in. The sending callback reduces the form
 * to an Offer, a trimmed copy of its values, and publish() converts the price and calls the
 * repository.
 */
#include "features/services/providers/create_service_provider.h"

#include "core/app_exception.h"
#include "core/logging.h"
#include "features/listings/widgets/listing_actions.h"
#include "features/home/providers/home_provider.h"
#include "features/services/providers/service_providers.h"

namespace kavri::services {

namespace {

// Everything a publication sends, taken from the form before the first wait.
struct Offer
{
    qint64 categoryId = 0;
    QString currency;
    QString description;
    std::optional<QString> serviceArea;
    QString title;
    QString priceText;
};

Offer offerOf(const CreateServiceState &form)
{
    // Trimmed first, so an area of spaces alone is sent as none, while "  Town " is sent as
    // "Town".
    const QString area = form.serviceArea().trimmed();
    return Offer{form.categoryId().value_or(0),
                 form.currency(),
                 form.description().trimmed(),
                 area.isEmpty() ? std::nullopt : std::optional<QString>(area),
                 form.title().trimmed(),
                 form.price()};
}

QCoro::Task<void> publish(std::shared_ptr<data::ServicesRepository> repository, Offer offer)
{
    // Converted inside the coroutine, so an exception from the conversion travels in the task just
    // as one from the request does.
    const double price = listings::PriceInput::required(offer.priceText);
    co_await repository->createService(offer.title, offer.description, offer.currency, price, offer.categoryId,
                                       offer.serviceArea);
}

} // namespace

CreateServiceState CreateServiceState::copyWith(const Changes &changes) const
{
    CreateServiceState next = *this;
    // The inherited part takes over the shared fields; the service area exists only in this class
    // and is handled below.
    next.applyChanges(changes);
    if (changes.serviceArea)
        next.m_serviceArea = *changes.serviceArea;
    return next;
}

const QStringList &serviceCurrencies()
{
    static const QStringList currencies{QStringLiteral("UGX"), QStringLiteral("USD"), QStringLiteral("AED"),
                                        QStringLiteral("KES")};
    return currencies;
}

void CreateServiceNotifier::setCategory(qint64 id)
{
    change({.categoryId = id});
}

void CreateServiceNotifier::setServiceArea(const QString &serviceArea)
{
    change({.serviceArea = serviceArea});
}

QCoro::Task<bool> CreateServiceNotifier::submit()
{
    const auto send = [this](const CreateServiceState &form) {
        // offerOf() copies the values before publish() begins, so the request doesn't depend on
        // the form afterwards.
        return publish(ref().container().read(servicesRepoProvider), offerOf(form));
    };
    // Works on the container it is given and captures nothing, so it doesn't rely on this
    // notifier.
    const auto reload = [](state::ProviderContainer &container) {
        container.invalidate(myServicesProvider);
        container.invalidate(home::featuredServicesProvider);
    };
    return sendForm(send, reload, WhenSent::Keep);
}

} // namespace kavri::services
