/*
 * Drives the property feed in a loop: search text and type chips change propertyFiltersProvider,
 * the feed provider searches again, and rebuild() moves the result into the card model. Phase,
 * error text and emptiness are not stored but worked out from the provider's current value on each
 * read, so listChanged has to follow every change of that value. PropertyTexts holds the pure text
 * rules for a property's type and counts.
 */
#include "features/properties/screens/properties_screen_state.h"

#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "features/properties/providers/property_providers.h"

#include <QUrl>

namespace kavri::properties {

using data::Property;

namespace {
QString encodedSegment(const QString &id)
{
    // Encoding keeps the id a single path segment: "a/b" becomes "a%2Fb" instead of adding a level
    // to the route. The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}
} // namespace

QString PropertyTexts::typeBadge(const std::optional<QString> &type)
{
    if (!type || type->isEmpty())
        return {};
    // A letter outside the basic plane is two UTF-16 units; keep it whole.
    const int length = type->at(0).isHighSurrogate() && type->size() > 1 ? 2 : 1;
    // Only the first letter changes and the rest stays as stored, so "openPlan" gives "OpenPlan".
    return type->left(length).toUpper() + type->mid(length);
}

QString PropertyTexts::bedsText(std::optional<qint64> count)
{
    // Zero is a known count and gives "0 bd"; only a missing count gives an empty text.
    return count ? QString::number(*count) + QStringLiteral(" bd") : QString();
}

QString PropertyTexts::bathsText(std::optional<qint64> count)
{
    return count ? QString::number(*count) + QStringLiteral(" ba") : QString();
}

PropertyCardModel::PropertyCardModel(QObject *parent) : KeyedListModel(PropertyCardEntry::staticMetaObject, parent) {}

void PropertyCardModel::setProperties(const QList<Property> &properties)
{
    QList<Row> rows;
    rows.reserve(properties.size());
    // Rows are keyed by the property's id, not by position.
    for (const Property &property : properties)
        rows.append(Row{property.id(), QVariant::fromValue(PropertyCardEntry(property))});
    applyRows(std::move(rows));
}

PropertiesScreenState::PropertiesScreenState(QObject *parent) : ScreenState(parent), m_cards(new PropertyCardModel(this))
{
}

PropertiesScreenState::~PropertiesScreenState() = default;

void PropertiesScreenState::started()
{
    m_feed = container().listen(propertiesFeedProvider, [this] { rebuild(); }, true);
    m_filters = container().listen(propertyFiltersProvider, [this] { emit filtersChanged(); });
    // The filters outlive the screen, so a kept query and type are announced here for bindings
    // read before the screen was attached.
    emit filtersChanged();
}

void PropertiesScreenState::rebuild()
{
    // A pull keeps the cards until the new list arrives; a change of the filters shows placeholders.
    const auto value = container().read(propertiesFeedProvider);
    // While loading, the model is left alone and phase() decides whether the old cards or the
    // placeholders show. A settled value without data empties the model.
    if (!value.isLoading())
        m_cards->setProperties(value.valueOr({}));
    // Sent during loading too, since the phase can change while the cards do not. It follows
    // setProperties() because emptyShown() reads the row count.
    emit listChanged();
}

QString PropertiesScreenState::phase() const
{
    if (!isAttached())
        return QStringLiteral("loading");
    const auto value = container().read(propertiesFeedProvider);
    // Without a value this is the first load; isReloading() covers a change of the filters. A
    // pull-to-refresh with a value held matches neither and falls through to "loaded", so the
    // cards stay.
    if (value.isLoading() && (!value.hasValue() || value.isReloading()))
        return QStringLiteral("loading");
    // An error still held while a new attempt runs is not reported as "error".
    if (value.hasError() && !value.isLoading())
        return QStringLiteral("error");
    return QStringLiteral("loaded");
}

QString PropertiesScreenState::errorText() const
{
    if (!isAttached())
        return {};
    const auto value = container().read(propertiesFeedProvider);
    return value.hasError() ? QStringLiteral("Error: ") + value.errorMessage() : QString();
}

bool PropertiesScreenState::emptyShown() const
{
    // The phase is checked first so that a model that is merely not filled yet does not count as
    // an empty result.
    return phase() == QLatin1String("loaded") && m_cards->rowCount() == 0;
}

QString PropertiesScreenState::query() const
{
    return isAttached() ? container().read(propertyFiltersProvider).query : QString();
}

QString PropertiesScreenState::selectedType() const
{
    return isAttached() ? container().read(propertyFiltersProvider).propertyType.value_or(QString()) : QString();
}

QVariantList PropertiesScreenState::typeChips()
{
    // The empty value of "All" equals what selectedType() gives when no type is chosen, and
    // chooseType() takes it as a request to clear.
    QVariantList chips{QVariantMap{{QStringLiteral("value"), QString()}, {QStringLiteral("label"), QStringLiteral("All")}}};
    for (const PropertyTypeOption &option : propertyTypeOptions())
        chips.append(QVariantMap{{QStringLiteral("value"), option.value}, {QStringLiteral("label"), option.label}});
    return chips;
}

void PropertiesScreenState::setSearchText(const QString &text)
{
    if (!isAttached())
        return;
    auto &filters = container().read(propertyFiltersProvider.notifier);
    // An empty text is still a given value, so it clears the query, while the type, not given, is
    // kept.
    filters.setState(filters.state().copyWith({.query = text}));
}

void PropertiesScreenState::chooseType(const QString &value)
{
    if (!isAttached())
        return;
    auto &filters = container().read(propertyFiltersProvider.notifier);
    // Clearing needs its own flag because a propertyType left out of the changes means "keep", not
    // "none".
    if (value.isEmpty())
        filters.setState(filters.state().copyWith({.clearType = true}));
    else
        filters.setState(filters.state().copyWith({.propertyType = value}));
}

void PropertiesScreenState::openProperty(const QString &id)
{
    if (isAttached())
        router().push(QStringLiteral("/property/") + encodedSegment(id));
}

void PropertiesScreenState::addProperty()
{
    if (isAttached())
        router().push(QStringLiteral("/create/property"));
}

void PropertiesScreenState::back()
{
    if (isAttached())
        router().pop();
}

void PropertiesScreenState::refresh()
{
    // The filters stay untouched, so this counts as a refresh and not as a new search.
    if (isAttached())
        container().invalidate(propertiesFeedProvider);
}

} // namespace kavri::properties
