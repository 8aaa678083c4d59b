/*
 * Keeps the search page in step with the query and category held in the container. Input is
 * written to the providers, and the subscriptions made in started() bring the changes back, so
 * typing reaches updatePages() through the query listener and not directly. updatePages() holds at
 * most one result model, and the phase and error texts are read from it. The container is usable
 * only once the screen is attached, which setTabIndex() and categoryChips() check for themselves.
 */
#include "features/search/screens/search_screen_state.h"

#include "features/home/providers/home_provider.h"
#include "core/ui/app_context.h"
#include "features/search/providers/search_provider.h"

#include <QVariantMap>

#include <memory>
#include <utility>

namespace kavri::search {

namespace {
// Trims as the results providers do, so a query of spaces still shows the popular searches and
// makes no result page.
bool isBlank(const QString &query)
{
    return query.trimmed().isEmpty();
}
} // namespace

SearchScreenState::SearchScreenState(QObject *parent) : ScreenState(parent) {}

SearchScreenState::~SearchScreenState() = default;

void SearchScreenState::started()
{
    home::retryFailedCategories(container());
    // Only the blank flag is selected: going from "so" to "sof" leaves it false and the page's
    // model in place, while the results provider follows the text itself.
    m_query = container().listen(
        searchQueryProvider.select(&isBlank),
        [this](bool blank) {
            // m_blank starts true, so a blank query changes nothing here, while one kept from an
            // earlier visit flips it.
            if (m_blank == blank)
                return;
            m_blank = blank;
            emit showPopularChanged();
            updatePages();
        },
        true);
    m_category = container().listen(searchCategoryProvider, this, &SearchScreenState::categoryChipsChanged);
    m_categories = container().listen(home::categoriesProvider, this, &SearchScreenState::categoryChipsChanged);
    // The view read the chips before the State knew its container; what the providers hold now
    // (often loaded long before, by home) is not a change they will announce.
    emit categoryChipsChanged();
    // Does nothing when the listener has already made the page, since updatePages() compares what
    // is wanted with what exists.
    updatePages();
}

void SearchScreenState::setTabIndex(int index)
{
    if (m_tabIndex == index)
        return;
    m_tabIndex = index;
    emit tabIndexChanged();
    // Before attachment only the index is kept, and started() makes the page for it.
    if (isAttached()) {
        container().read(searchTabProvider.notifier).setState(index == 0 ? SearchTab::products : SearchTab::services);
        updatePages();
    }
}

QVariantList SearchScreenState::categoryChips() const
{
    QVariantList chips;
    if (!isAttached())
        return chips;
    const std::optional<qint64> selected = container().read(searchCategoryProvider);
    chips.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("All")},
                             {QStringLiteral("selected"), !selected.has_value()}});
    // A reload keeps the chips shown until its outcome; a failure leaves "All" alone.
    const auto value = container().read(home::categoriesProvider);
    const auto categories = value.valueOrNull();
    if (categories && !value.hasError()) {
        for (const data::Category &category : *categories)
            chips.append(QVariantMap{{QStringLiteral("name"), category.name()},
                                     {QStringLiteral("selected"), selected == category.id()}});
    }
    return chips;
}

QStringList SearchScreenState::popularSearches() const
{
    return search::popularSearches();
}

void SearchScreenState::onQueryChanged(const QString &text)
{
    // Only the signal depends on a change; the query is written either way. After
    // choosePopular("Sofa") the field can still be empty, and clearSearch() must empty the query
    // all the same.
    if (m_fieldText != text) {
        m_fieldText = text;
        emit fieldTextChanged();
    }
    container().read(searchQueryProvider.notifier).setState(text);
}

void SearchScreenState::clearSearch()
{
    onQueryChanged(QString());
}

void SearchScreenState::selectCategory(int index)
{
    std::optional<qint64> category;
    if (index > 0) {
        const auto categories = container().read(home::categoriesProvider).valueOrNull();
        // Chip 0 is "All", so with 3 categories the indexes 1 to 3 pick entries 0 to 2, and 4 is
        // ignored. An index of 0 or less clears the category.
        if (!categories || index > categories->size())
            return;
        category = categories->at(index - 1).id();
    }
    container().read(searchCategoryProvider.notifier).setState(category);
}

void SearchScreenState::choosePopular(const QString &text)
{
    // The query listener does the rest: it clears m_blank and makes the page of the current tab.
    container().read(searchQueryProvider.notifier).setState(text);
}

void SearchScreenState::updatePages()
{
    const bool wantProducts = !m_blank && m_tabIndex == 0;
    const bool wantServices = !m_blank && m_tabIndex != 0;
    // Holds the dropped models until the function returns, after resultsChanged has told the views
    // that the pointer is null. Deleting them earlier would leave a view bound to a destroyed
    // model.
    std::unique_ptr<ui::KeyedListModel> dropped[2];
    bool changed = false;
    // Acts only on a difference. Going from tab 0 to 1 with "sofa" typed moves the products model
    // to dropped[0], makes the services model below, and emits each signal once for both steps.
    if (wantProducts != (m_products != nullptr)) {
        if (m_products) {
            dropped[0].reset(std::exchange(m_products, nullptr));
        } else {
            m_products = new ui::ProviderListModel<data::Product>(container(), searchResultsProvider,
                                                                  &data::Product::id, this);
            watchPhase(m_products);
        }
        changed = true;
    }
    if (wantServices != (m_services != nullptr)) {
        if (m_services) {
            dropped[1].reset(std::exchange(m_services, nullptr));
        } else {
            m_services = new ui::ProviderListModel<data::Service>(container(), serviceSearchResultsProvider,
                                                                  &data::Service::id, this);
            watchPhase(m_services);
        }
        changed = true;
    }
    if (changed) {
        emit resultsChanged();
        emit phasesChanged();
    }
    // The views have let go of a dropped model; deleting it ends its watch, so its provider is dropped.
}

void SearchScreenState::watchPhase(ui::KeyedListModel *model)
{
    // Both signals are needed, because phaseOf() also depends on the row count: a first row turns
    // "empty" into "results".
    connect(model, &ui::KeyedListModel::stateChanged, this, &SearchScreenState::phasesChanged);
    connect(model, &ui::KeyedListModel::countChanged, this, &SearchScreenState::phasesChanged);
}

QString SearchScreenState::phaseOf(const ui::KeyedListModel *model)
{
    if (!model)
        return QStringLiteral("none");
    // Tested first, so a model with 12 rows reads as "loading" while it refreshes; an error in
    // turn comes before the row count.
    if (model->loading() || model->refreshing())
        return QStringLiteral("loading");
    if (!model->error().isEmpty())
        return QStringLiteral("error");
    return model->rowCount() == 0 ? QStringLiteral("empty") : QStringLiteral("results");
}

QString SearchScreenState::errorOf(const ui::KeyedListModel *model)
{
    return model && !model->error().isEmpty() ? QStringLiteral("Error: ") + model->error() : QString();
}

} // namespace kavri::search
