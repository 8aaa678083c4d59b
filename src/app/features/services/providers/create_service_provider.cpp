#include "features/services/providers/create_service_provider.h"

#include "core/app_exception.h"
#include "core/logging.h"
#include "features/listings/widgets/listing_actions.h"
#include "features/home/providers/home_provider.h"
#include "features/services/providers/service_providers.h"

#include <cmath>

namespace kavri::services {

namespace {

constexpr int kMinTitleLength = 3;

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
    const QString area = form.serviceArea().trimmed();
    return Offer{form.categoryId().value_or(0),
                 form.currency(),
                 form.description().trimmed(),
                 area.isEmpty() ? std::nullopt : std::optional<QString>(area),
                 form.title().trimmed(),
                 form.price()};
}

struct Outcome
{
    bool created = false;
    QString failure;
};

// Nothing here throws: the failure's text comes back instead.
QCoro::Task<Outcome> publish(std::shared_ptr<data::ServicesRepository> repository, Offer offer)
{
    try {
        const double price = listings::PriceInput::required(offer.priceText);
        co_await repository->createService(offer.title, offer.description, offer.currency, price, offer.categoryId,
                                           offer.serviceArea);
        co_return Outcome{true, QString()};
    } catch (...) {
        const QString text = currentFailureText();
        co_return Outcome{false, text.isEmpty() ? QStringLiteral("Unknown error") : text};
    }
}

} // namespace

bool CreateServiceState::isValid() const
{
    return m_categoryId.has_value() && m_title.trimmed().size() >= kMinTitleLength && !m_price.isEmpty();
}

CreateServiceState CreateServiceState::copyWith(const Changes &changes) const
{
    CreateServiceState next = *this;
    if (changes.categoryId)
        next.m_categoryId = changes.categoryId;
    if (changes.title)
        next.m_title = *changes.title;
    if (changes.description)
        next.m_description = *changes.description;
    if (changes.price)
        next.m_price = *changes.price;
    if (changes.currency)
        next.m_currency = *changes.currency;
    if (changes.serviceArea)
        next.m_serviceArea = *changes.serviceArea;
    if (changes.isSubmitting)
        next.m_isSubmitting = *changes.isSubmitting;
    if (changes.error)
        next.m_error = changes.error;
    return next;
}

const QStringList &serviceCurrencies()
{
    static const QStringList currencies{QStringLiteral("UGX"), QStringLiteral("USD"), QStringLiteral("AED"),
                                        QStringLiteral("KES")};
    return currencies;
}

CreateServiceState CreateServiceNotifier::build()
{
    return CreateServiceState();
}

void CreateServiceNotifier::change(const CreateServiceState::Changes &changes)
{
    setState(state().copyWith(changes));
}

void CreateServiceNotifier::setCategory(qint64 id)
{
    change({.categoryId = id});
}

void CreateServiceNotifier::setTitle(const QString &title)
{
    change({.title = title});
}

void CreateServiceNotifier::setDescription(const QString &description)
{
    change({.description = description});
}

void CreateServiceNotifier::setPrice(const QString &price)
{
    change({.price = price});
}

void CreateServiceNotifier::setCurrency(const QString &currency)
{
    change({.currency = currency});
}

void CreateServiceNotifier::setServiceArea(const QString &serviceArea)
{
    change({.serviceArea = serviceArea});
}

void CreateServiceNotifier::reset()
{
    setState(CreateServiceState());
}

QCoro::Task<bool> CreateServiceNotifier::submit()
{
    if (!state().isValid())
        co_return false;
    change({.isSubmitting = true});
    state::ProviderContainer &container = ref().container();
    const QString user = container.userKey();
    const Offer offer = offerOf(state());
    const auto repository = container.read(servicesRepoProvider);
    const Outcome outcome = co_await publish(repository, offer);

    if (outcome.created) {
        container.invalidate(myServicesProvider);
        container.invalidate(home::featuredServicesProvider);
    }
    // Another account's form is not this publication's to change.
    if (container.userKey() != user)
        co_return outcome.created;
    if (outcome.created) {
        change({.isSubmitting = false});
        co_return true;
    }
    change({.isSubmitting = false, .error = outcome.failure});
    co_return false;
}

} // namespace kavri::services
