#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"
#include "data/models/property.h"

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::properties {

// What the feed's cards and the property page choose from a property, apart from the screens so
// tests read them as tables.
struct PropertyTexts
{
    // The stored type with its first letter upper-cased ("office" gives "Office"); empty without a
    // type and for an empty one, which then shows no badge.
    static QString typeBadge(const std::optional<QString> &type);
    // "3 bd" / "2 ba"; empty when the count is unknown.
    static QString bedsText(std::optional<qint64> count);
    static QString bathsText(std::optional<qint64> count);
};

// One card of the feed: the property and the texts its card shows.
class PropertyCardEntry
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(kavri::data::Property listing READ property CONSTANT)
    Q_PROPERTY(QString typeBadge READ typeBadge CONSTANT)
    Q_PROPERTY(QString bedsText READ bedsText CONSTANT)
    Q_PROPERTY(QString bathsText READ bathsText CONSTANT)
public:
    PropertyCardEntry() = default;
    explicit PropertyCardEntry(data::Property property) : m_property(std::move(property)) {}

    QString id() const { return m_property.id(); }
    const data::Property &property() const { return m_property; }
    QString typeBadge() const { return PropertyTexts::typeBadge(m_property.propertyType()); }
    QString bedsText() const { return PropertyTexts::bedsText(m_property.bedrooms()); }
    QString bathsText() const { return PropertyTexts::bathsText(m_property.bathrooms()); }

private:
    data::Property m_property;
};

class PropertyCardModel : public kavri::ui::KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit PropertyCardModel(QObject *parent = nullptr);
    void setProperties(const QList<data::Property> &properties);
};

// The property feed: the search field over the kept filters, the type chips, and the cards.
class PropertiesScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // "loading" (placeholders: the first load and every change of the filters), "error" or "loaded".
    Q_PROPERTY(QString phase READ phase NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    Q_PROPERTY(bool emptyShown READ emptyShown NOTIFY listChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *cards READ cards CONSTANT)
    // The kept query, which the search field shows when the screen opens.
    Q_PROPERTY(QString query READ query NOTIFY filtersChanged)
    // The chosen type's value; empty for "All".
    Q_PROPERTY(QString selectedType READ selectedType NOTIFY filtersChanged)
    // "All" and the six types: {value, label}.
    Q_PROPERTY(QVariantList typeChips READ typeChips CONSTANT)
    // The chips that are not chosen, which the theme has no role for.
    Q_PROPERTY(QColor chipFillDark READ chipFillDark CONSTANT)
    Q_PROPERTY(QColor chipFillLight READ chipFillLight CONSTANT)
    Q_PROPERTY(QColor chipTextDark READ chipTextDark CONSTANT)
    Q_PROPERTY(QColor chipTextLight READ chipTextLight CONSTANT)
public:
    explicit PropertiesScreenState(QObject *parent = nullptr);
    ~PropertiesScreenState() override;

    QString phase() const;
    QString errorText() const;
    bool emptyShown() const;
    ui::KeyedListModel *cards() const { return m_cards; }
    QString query() const;
    QString selectedType() const;
    static QVariantList typeChips();
    static QColor chipFillDark() { return QColor::fromRgb(0xFF1F2937); }
    static QColor chipFillLight() { return QColor::fromRgb(0xFFE5E7EB); }
    static QColor chipTextDark() { return QColor::fromRgb(0xFF9CA3AF); }
    static QColor chipTextLight() { return QColor::fromRgb(0xFF4B5563); }

    // Every change of the search field's text, as typed.
    Q_INVOKABLE void setSearchText(const QString &text);
    // A chip: its value, or empty for "All".
    Q_INVOKABLE void chooseType(const QString &value);
    Q_INVOKABLE void openProperty(const QString &id);
    Q_INVOKABLE void addProperty();
    Q_INVOKABLE void back();
    // Pull-to-refresh: the feed loads again; the cards stay until the new list arrives.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void listChanged();
    void filtersChanged();

protected:
    void started() override;

private:
    void rebuild();

    PropertyCardModel *m_cards;
    state::ProviderSubscription m_feed;
    state::ProviderSubscription m_filters;
};

} // namespace kavri::properties

Q_DECLARE_METATYPE(kavri::properties::PropertyCardEntry)
