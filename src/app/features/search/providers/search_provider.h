#pragma once

#include "core/state/state.h"
#include "data/models/product.h"
#include "data/models/service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri::search {

enum class SearchTab { products, services };

// The search text exactly as typed; kept for the run.
inline const state::StateProvider<QString> searchQueryProvider{QStringLiteral("searchQueryProvider"), QString()};
// The category the products are narrowed to; none: all categories. Kept for the run.
inline const state::StateProvider<std::optional<qint64>> searchCategoryProvider{
    QStringLiteral("searchCategoryProvider"), std::nullopt};
// The result tab last chosen.
inline const state::StateProvider<SearchTab> searchTabProvider{QStringLiteral("searchTabProvider"),
                                                               SearchTab::products};

// Up to 30 live products whose title holds the trimmed query, of the chosen category. Empty, with
// nothing sent, for a blank query; a failed search is empty too. Dropped when nothing shows it, and
// an answer for an earlier query or category is discarded.
extern const state::FutureProvider<QList<data::Product>> searchResultsProvider;
// The same for services, which ignore the category.
extern const state::FutureProvider<QList<data::Service>> serviceSearchResultsProvider;

// The searches offered while the query is blank, in their order.
QStringList popularSearches();

} // namespace kavri::search
