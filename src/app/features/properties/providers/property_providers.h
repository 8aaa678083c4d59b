#pragma once

// The property data the feed, the property page and the listing form share: the repository, the
// feed's filters and results, one property with its reviews, the user's own properties, and the
// listing form's state.

#include "core/providers/backend_client_provider.h"
#include "core/state/state.h"
#include "data/models/property.h"
#include "data/models/review.h"
#include "data/repositories/properties_repository.h"
#include "shared/posting/posting_form.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kavri::properties {

// One property type: the value stored in `properties.property_type`, its label and its icon.
struct PropertyTypeOption
{
    QString value;
    QString label;
    QString icon;
};

// House, Apartment, Land, Commercial, Office, Villa, in this order.
const QList<PropertyTypeOption> &propertyTypeOptions();

// The feed's search: the query as typed (empty: no text filter) and the type (none: every type).
// Deliberately without ==: every keystroke and every chip tap, even on the chosen chip, searches
// again.
struct PropertyFilters
{
    QString query;
    std::optional<QString> propertyType;

    struct Changes
    {
        std::optional<QString> query;
        std::optional<QString> propertyType;
        // The type chips' "All".
        bool clearType = false;
    };
    PropertyFilters copyWith(const Changes &changes) const;
};

// The listing form: the texts as typed, the choices, and whether a publish runs or last failed.
struct CreatePropertyState
{
    static QStringList currencies() { return {QStringLiteral("USD"), QStringLiteral("UGX"), QStringLiteral("AED"), QStringLiteral("KES")}; }
    static constexpr int kMaxCount = 10;

    std::optional<QString> propertyType;
    QString title;
    QString description;
    QString price;
    QString currency = QStringLiteral("USD");
    QString city;
    QString country;
    QString address;
    std::optional<int> bedrooms;
    std::optional<int> bathrooms;
    bool isSubmitting = false;
    std::optional<QString> error;

    // Fields not given keep their value; the counts are cleared only on request.
    struct Changes
    {
        std::optional<QString> propertyType, title, description, price, currency, city, country, address;
        std::optional<int> bedrooms, bathrooms;
        bool clearBedrooms = false;
        bool clearBathrooms = false;
        std::optional<bool> isSubmitting;
        std::optional<QString> error;
        bool clearError = false;
    };
    CreatePropertyState copyWith(const Changes &changes) const;

    // A type, a title longer than 2 characters and a city without the blanks around them, a price.
    bool isValid() const;

    // The counters' steps: plus from none gives 1, at most 10; minus from 0 or none gives none.
    static std::optional<int> countUp(std::optional<int> count);
    static std::optional<int> countDown(std::optional<int> count);

    bool operator==(const CreatePropertyState &) const = default;
};

// The form as the posting screen shows it.
posting::FormView viewOf(const CreatePropertyState &form);

class CreatePropertyNotifier : public state::Notifier<CreatePropertyState>, public posting::PostingEditor
{
public:
    CreatePropertyState build() override { return {}; }

    void setType(const QString &value);
    void setTitle(const QString &text) override;
    void setDescription(const QString &text) override;
    void setPrice(const QString &text) override;
    void setCurrency(const QString &code) override;
    void setCity(const QString &text);
    void setCountry(const QString &text);
    void setAddress(const QString &text);
    void setBedrooms(std::optional<int> count);
    void setBathrooms(std::optional<int> count);
    void reset() override;

    // Publishes the form: false without a change when it is not valid; otherwise inserts the row
    // and loads the user's properties and the feed again. A failure keeps every value and its text
    // becomes the error. A publish that ends after the signed-in user changed leaves the new user's
    // form alone.
    QCoro::Task<bool> submit() override;

private:
    void change(const CreatePropertyState::Changes &changes) { setState(state().copyWith(changes)); }
};

inline const state::Provider<std::shared_ptr<data::PropertiesRepository>> propertiesRepoProvider{
    QStringLiteral("propertiesRepoProvider"), [](state::Ref &ref) {
        return std::make_shared<data::PropertiesRepository>(*ref.watch(backendClientProvider));
    }};

// The feed's filters; they outlive the screen.
inline const state::StateProvider<PropertyFilters> propertyFiltersProvider{QStringLiteral("propertyFiltersProvider"),
                                                                            PropertyFilters{}};

// Approved properties for the filters, one search per change of them; a failure reads as an
// empty list.
extern const state::FutureProvider<QList<data::Property>> propertiesFeedProvider;

// One property by id, none for an unknown id; a failure reaches the page.
extern const state::FutureProviderFamily<std::optional<data::Property>, QString> propertyDetailProvider;

// The five newest reviews of the property's broker left on this property; a failure reaches the page.
extern const state::FutureProviderFamily<QList<data::Review>, QString> propReviewsProvider;

// The signed-in user's properties, newest first; empty when signed out or on a failure.
extern const state::FutureProvider<QList<data::Property>> myPropertiesProvider;

// The listing form; another signed-in user starts from an empty form.
inline const state::NotifierProvider<CreatePropertyNotifier> createPropertyProvider{
    QStringLiteral("createPropertyProvider"), {.userScoped = true}};

} // namespace kavri::properties
