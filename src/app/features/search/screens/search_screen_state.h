#pragma once

#include "core/ui/app_context.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri::search {

// The search tab: the field, the two result tabs, the category chips of the products tab and the
// popular searches. The query, category and last tab live in the container and outlive the screen;
// the field and the tab start afresh with each screen. Only the result page on show holds a model
// over its results provider, so the other page's provider is dropped and asks nothing.
class SearchScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY fieldTextChanged)
    Q_PROPERTY(bool showClear READ showClear NOTIFY fieldTextChanged)
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabIndexChanged)
    Q_PROPERTY(bool showCategories READ showCategories NOTIFY tabIndexChanged)
    // {name, selected} for "All" and then each category.
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY categoryChipsChanged)
    Q_PROPERTY(bool showPopular READ showPopular NOTIFY showPopularChanged)
    Q_PROPERTY(QStringList popularSearches READ popularSearches CONSTANT)
    // The result page's model, null while that page is not on show.
    Q_PROPERTY(kavri::ui::KeyedListModel *products READ products NOTIFY resultsChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *services READ services NOTIFY resultsChanged)
    // What each page shows: "loading", "error", "empty" or "results"; "none" while it is not on show.
    Q_PROPERTY(QString productsPhase READ productsPhase NOTIFY phasesChanged)
    Q_PROPERTY(QString servicesPhase READ servicesPhase NOTIFY phasesChanged)
    Q_PROPERTY(QString productsError READ productsError NOTIFY phasesChanged)
    Q_PROPERTY(QString servicesError READ servicesError NOTIFY phasesChanged)
public:
    explicit SearchScreenState(QObject *parent = nullptr);
    ~SearchScreenState() override;

    QString fieldText() const { return m_fieldText; }
    bool showClear() const { return !m_fieldText.isEmpty(); }
    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    bool showCategories() const { return m_tabIndex == 0; }
    QVariantList categoryChips() const;
    bool showPopular() const { return m_blank; }
    QStringList popularSearches() const;
    ui::KeyedListModel *products() const { return m_products; }
    ui::KeyedListModel *services() const { return m_services; }
    QString productsPhase() const { return phaseOf(m_products); }
    QString servicesPhase() const { return phaseOf(m_services); }
    QString productsError() const { return errorOf(m_products); }
    QString servicesError() const { return errorOf(m_services); }

    // The field's text changed: it becomes the query at once.
    Q_INVOKABLE void onQueryChanged(const QString &text);
    // Empties the field and the query.
    Q_INVOKABLE void clearSearch();
    // A chip of categoryChips by index; 0 is "All".
    Q_INVOKABLE void selectCategory(int index);
    // A popular search becomes the query; the field stays as it is.
    Q_INVOKABLE void choosePopular(const QString &text);

    static QString emptyProductsText() { return QStringLiteral("No products found."); }
    static QString emptyServicesText() { return QStringLiteral("No service providers found."); }

Q_SIGNALS:
    void fieldTextChanged();
    void tabIndexChanged();
    void categoryChipsChanged();
    void showPopularChanged();
    void resultsChanged();
    void phasesChanged();

protected:
    void started() override;

private:
    static QString phaseOf(const ui::KeyedListModel *model);
    static QString errorOf(const ui::KeyedListModel *model);
    // Makes or drops each page's model to match what is on show.
    void updatePages();
    void watchPhase(ui::KeyedListModel *model);

    QString m_fieldText;
    int m_tabIndex = 0;
    bool m_blank = true;
    ui::KeyedListModel *m_products = nullptr;
    ui::KeyedListModel *m_services = nullptr;
    state::ProviderSubscription m_query;
    state::ProviderSubscription m_category;
    state::ProviderSubscription m_categories;
};

} // namespace kavri::search
