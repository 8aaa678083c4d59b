/*
 * Holds the logic behind browsing and publishing properties: the type options, the search filters,
 * the create form with its publish, and the providers that read properties. Filters and form are
 * plain values; a change makes a copy that differs only in the fields named. submit() checks the
 * form, inserts one row, then invalidates the feed and the user's own list so that both are read
 * again. Those two lists turn a failed read into an empty list, while the detail and review
 * providers let the exception through.
 */
#include "features/properties/providers/property_providers.h"

#include "core/logging.h"
#include "features/listings/providers/listing_detail_provider.h"

#include <cmath>
#include <exception>

namespace kavri::properties {

using data::Property;

const QList<PropertyTypeOption> &propertyTypeOptions()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<PropertyTypeOption> options{
        {QStringLiteral("house"), QStringLiteral("House"), QStringLiteral("home")},
        {QStringLiteral("apartment"), QStringLiteral("Apartment"), QStringLiteral("apartment")},
        {QStringLiteral("land"), QStringLiteral("Land"), QStringLiteral("landscape")},
        {QStringLiteral("commercial"), QStringLiteral("Commercial"), QStringLiteral("store")},
        {QStringLiteral("office"), QStringLiteral("Office"), QStringLiteral("business")},
        {QStringLiteral("villa"), QStringLiteral("Villa"), QStringLiteral("villa")},
    };
    return options;
}

PropertyFilters PropertyFilters::copyWith(const Changes &changes) const
{
    PropertyFilters next = *this;
    if (changes.query)
        next.query = *changes.query;
    // An unset propertyType means "keep the current one", so removing the type needs its own flag.
    // The flag wins when both are given.
    if (changes.clearType)
        next.propertyType.reset();
    else if (changes.propertyType)
        next.propertyType = changes.propertyType;
    return next;
}

CreatePropertyState CreatePropertyState::copyWith(const Changes &c) const
{
    CreatePropertyState next = *this;
    // Only an absent value keeps the old text. An empty string is a value and overwrites, so a
    // field can be emptied by typing.
    const auto take = [](QString &field, const std::optional<QString> &value) {
        if (value)
            field = *value;
    };
    if (c.propertyType)
        next.propertyType = c.propertyType;
    take(next.title, c.title);
    take(next.description, c.description);
    take(next.price, c.price);
    take(next.currency, c.currency);
    take(next.city, c.city);
    take(next.country, c.country);
    take(next.address, c.address);
    if (c.clearBedrooms)
        next.bedrooms.reset();
    else if (c.bedrooms)
        next.bedrooms = c.bedrooms;
    if (c.clearBathrooms)
        next.bathrooms.reset();
    else if (c.bathrooms)
        next.bathrooms = c.bathrooms;
    if (c.isSubmitting)
        next.isSubmitting = *c.isSubmitting;
    // An error outlives changes to other fields until a new one replaces it or clearError removes
    // it.
    if (c.clearError)
        next.error.reset();
    else if (c.error)
        next.error = c.error;
    return next;
}

bool CreatePropertyState::isValid() const
{
    // The trimmed title needs at least three characters: " ab " fails, "abc" passes. The price
    // only has to be non-empty here; whether it is a number is decided in submit(). Description,
    // country, address and the room counts may stay empty.
    return propertyType.has_value() && title.trimmed().size() > 2 && !price.isEmpty() && !city.trimmed().isEmpty();
}

std::optional<int> CreatePropertyState::countUp(std::optional<int> count)
{
    // The first step up from "not given" is 1, not 0; later steps stop at kMaxCount.
    if (!count)
        return 1;
    return std::min(*count + 1, kMaxCount);
}

std::optional<int> CreatePropertyState::countDown(std::optional<int> count)
{
    // Counting down goes 2, 1, 0, then none. Zero is a real answer and differs from none, which
    // means the count was not given.
    if (!count || *count <= 0)
        return std::nullopt;
    return *count - 1;
}

void CreatePropertyNotifier::setType(const QString &value) { change({.propertyType = value}); }
void CreatePropertyNotifier::setTitle(const QString &text) { change({.title = text}); }
void CreatePropertyNotifier::setDescription(const QString &text) { change({.description = text}); }
void CreatePropertyNotifier::setPrice(const QString &text) { change({.price = text}); }
void CreatePropertyNotifier::setCurrency(const QString &code) { change({.currency = code}); }
void CreatePropertyNotifier::setCity(const QString &text) { change({.city = text}); }
void CreatePropertyNotifier::setCountry(const QString &text) { change({.country = text}); }
void CreatePropertyNotifier::setAddress(const QString &text) { change({.address = text}); }

void CreatePropertyNotifier::setBedrooms(std::optional<int> count)
{
    // An empty count alone would read as "no change" in copyWith(), so it also has to raise the
    // clear flag.
    change({.bedrooms = count, .clearBedrooms = !count.has_value()});
}

void CreatePropertyNotifier::setBathrooms(std::optional<int> count)
{
    change({.bathrooms = count, .clearBathrooms = !count.has_value()});
}

posting::FormView viewOf(const CreatePropertyState &form)
{
    return posting::FormView{.valid = form.isValid(),
                             .submitting = form.isSubmitting,
                             .title = form.title,
                             .description = form.description,
                             .price = form.price,
                             .currency = form.currency,
                             .error = form.error};
}

void CreatePropertyNotifier::reset()
{
    // Replaces the whole state, so the error and the submitting flag go along with the typed
    // fields.
    setState(CreatePropertyState{});
}

namespace {

// What one publish sends, taken from the form before the first wait.
struct NewProperty
{
    QString title, description, currency, propertyType, city, country;
    double price = 0;
    std::optional<QString> address;
    std::optional<qint64> bedrooms, bathrooms;
};

// The failure's text, or none when the row was inserted.
QCoro::Task<std::optional<QString>> insertProperty(std::shared_ptr<data::PropertiesRepository> repo, NewProperty p)
{
    // The exception becomes a return value, so submit() runs the same steps after the wait whether
    // or not the insert worked.
    try {
        co_await repo->createProperty(p.title, p.description, p.currency, p.propertyType, p.city, p.country, p.price,
                                      p.address, p.bedrooms, p.bathrooms);
        co_return std::nullopt;
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
}

} // namespace

QCoro::Task<bool> CreatePropertyNotifier::submit()
{
    // A copy of the form as it was at the tap; edits made during the wait do not reach the row
    // being sent.
    const CreatePropertyState form = state();
    if (!form.isValid() || form.isSubmitting)
        co_return false;
    // Set before the first wait, so a second tap meanwhile is turned away by the check above. Each
    // later exit for the same user has to set it back to false, or the form could not be submitted
    // again.
    change({.isSubmitting = true});
    bool priceRead = false;
    const double price = form.price.toDouble(&priceRead);
    if (!priceRead || !std::isfinite(price)) {
        change({.isSubmitting = false, .error = QStringLiteral("Enter a valid price")});
        co_return false;
    }
    NewProperty row{form.title.trimmed(), form.description.trimmed(), form.currency, *form.propertyType,
                    form.city.trimmed(),  form.country.trimmed(),     price,         std::nullopt,
                    std::nullopt,         std::nullopt};
    // A blank address is sent as none, not as an empty text.
    const QString address = form.address.trimmed();
    if (!address.isEmpty())
        row.address = address;
    if (form.bedrooms)
        row.bedrooms = *form.bedrooms;
    if (form.bathrooms)
        row.bathrooms = *form.bathrooms;

    state::ProviderContainer &container = ref().container();
    // Remembered before the wait, to tell afterwards whether the same user is still signed in.
    const QString user = container.userKey();
    const auto repo = container.read(propertiesRepoProvider);
    const std::optional<QString> failure = co_await insertProperty(repo, std::move(row));
    // Done before the user check, because the row now exists whoever is signed in.
    if (!failure) {
        container.invalidate(myPropertiesProvider);
        container.invalidate(propertiesFeedProvider);
    }
    // Another account's form is not this publish's to change.
    if (container.userKey() != user)
        co_return !failure;
    if (failure) {
        change({.isSubmitting = false, .error = *failure});
        co_return false;
    }
    // The typed fields stay as they are; emptying them is left to reset().
    change({.isSubmitting = false, .clearError = true});
    co_return true;
}

namespace {

// `what` is used after the wait, so it must outlive the read; the callers pass string literals.
QCoro::Task<QList<Property>> listOrEmpty(QCoro::Task<QList<Property>> read, const char *what)
{
    try {
        // A failure of the read is thrown at this wait, so it has to stay inside the try.
        co_return co_await std::move(read);
    } catch (const std::exception &e) {
        qCWarning(lcFeatures) << what << "could not be read, shown as empty:" << e.what();
        co_return QList<Property>{};
    }
}

} // namespace

const state::FutureProvider<QList<Property>> propertiesFeedProvider{
    QStringLiteral("propertiesFeedProvider"), [](state::Ref &ref) -> QCoro::Task<QList<Property>> {
        // Watched, not just read, so a changed query or type runs the search again.
        const PropertyFilters filters = ref.watch(propertyFiltersProvider);
        const auto repo = ref.watch(propertiesRepoProvider);
        co_return co_await listOrEmpty(repo->search(filters.query, filters.propertyType), "the property feed");
    }};

const state::FutureProviderFamily<std::optional<Property>, QString> propertyDetailProvider{
    QStringLiteral("propertyDetailProvider"), [](state::Ref &ref, QString id) -> QCoro::Task<std::optional<Property>> {
        const auto repo = ref.watch(propertiesRepoProvider);
        co_return co_await repo->getById(id);
    }};

const state::FutureProviderFamily<QList<data::Review>, QString> propReviewsProvider{
    QStringLiteral("propReviewsProvider"), [](state::Ref &ref, QString id) -> QCoro::Task<QList<data::Review>> {
        const auto repo = ref.watch(listings::reviewsRepoProvider);
        co_return co_await repo->getForEntity(data::ReviewEntityType::propertyBroker, id, 5);
    }};

const state::FutureProvider<QList<Property>> myPropertiesProvider{
    QStringLiteral("myPropertiesProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<Property>> {
        const auto repo = ref.watch(propertiesRepoProvider);
        // A failed read looks the same as a user without properties; only the log tells them
        // apart.
        co_return co_await listOrEmpty(repo->getMyProperties(), "the user's properties");
    },
    {.userScoped = true}};

} // namespace kavri::properties
