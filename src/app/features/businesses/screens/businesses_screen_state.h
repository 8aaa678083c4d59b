#pragma once

#include "core/i18n/locale_provider.h"
#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"
#include "data/models/business.h"
#include "features/businesses/providers/business_providers.h"
#include "features/home/providers/location_provider.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri::businesses {

// One card of the directory: the business and what its card shows beside it.
class DirectoryEntry
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(kavri::data::Business business READ business CONSTANT)
    // "3.5 km away" in the UI language; empty without a distance.
    Q_PROPERTY(QString distanceText READ distanceText CONSTANT)
    Q_PROPERTY(QString logoLetter READ logoLetter CONSTANT)
public:
    DirectoryEntry() = default;
    DirectoryEntry(data::Business business, QString distanceText);

    QString id() const { return m_business.id(); }
    const data::Business &business() const { return m_business; }
    const QString &distanceText() const { return m_distanceText; }
    QString logoLetter() const;

private:
    data::Business m_business;
    QString m_distanceText;
};

// What the directory decides from its data, apart from the screen so tests read it as tables.
struct DirectoryTexts
{
    // The query is the search field's text lower-cased, untrimmed. An empty one keeps every entry;
    // otherwise the name or the description must contain it.
    static QList<RankedBusiness> filter(const QList<RankedBusiness> &ranked, const QString &query);
    // The first character of the name upper-cased; "B" for an empty name.
    static QString logoLetter(const QString &name);
    // "{distance} away" with the distance's text; empty without a distance.
    static QString distanceText(const i18n::Translator &tr, std::optional<double> km);
    // "Businesses near {place}": the place's label, or "you" without one.
    static QString nearTitle(const i18n::Translator &tr, const home::UserLocation &place);
    // "Locating…" while detecting; "Update my location" with both coordinates; else "Use my exact location".
    static QString locationButtonText(const i18n::Translator &tr, const home::UserLocation &place);
};

class DirectoryListModel : public kavri::ui::KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit DirectoryListModel(QObject *parent = nullptr);
    void setEntries(const QList<DirectoryEntry> &entries);
};

// The business directory: the ranked businesses narrowed by the search text, the nearby bar with
// the location button, and the ways to a business page and to creating one. The search lives as
// long as the screen; the ranking is the providers' and outlives it.
class BusinessesScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // "loading" (placeholders), "error" or "loaded".
    Q_PROPERTY(QString phase READ phase NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // Loaded and nothing to show (an empty directory, or a search without a match).
    Q_PROPERTY(bool emptyShown READ emptyShown NOTIFY listChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *entries READ entries CONSTANT)
    Q_PROPERTY(QString nearTitle READ nearTitle NOTIFY placeChanged)
    Q_PROPERTY(QString locationButtonText READ locationButtonText NOTIFY placeChanged)
    Q_PROPERTY(bool detecting READ detecting NOTIFY placeChanged)
public:
    explicit BusinessesScreenState(QObject *parent = nullptr);
    ~BusinessesScreenState() override;

    QString phase() const;
    QString errorText() const;
    const QString &query() const { return m_query; }
    bool emptyShown() const;
    ui::KeyedListModel *entries() const { return m_entries; }
    QString nearTitle() const;
    QString locationButtonText() const;
    bool detecting() const;

    // Every change of the search field's text.
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void openBusiness(const QString &id);
    Q_INVOKABLE void addBusiness();
    Q_INVOKABLE void back();
    // Pull-to-refresh: the feed loads again; the list stays until the new one arrives.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void useMyLocation();

Q_SIGNALS:
    void listChanged();
    void queryChanged();
    void placeChanged();

protected:
    void started() override;

private:
    void rebuild();
    QCoro::Task<void> runUseMyLocation();

    QString m_query;
    DirectoryListModel *m_entries;
    state::ProviderSubscription m_ranked;
    state::ProviderSubscription m_place;
    state::ProviderSubscription m_translator;
};

} // namespace kavri::businesses

Q_DECLARE_METATYPE(kavri::businesses::DirectoryEntry)
