#pragma once

// The home feed's data: the catalogue's repositories, the category chosen on the home tab, the
// banners, the four lists of the feed and the product categories. The product lists ask near the
// user's place first and widen step by step; with "All" chosen and nothing found (or a failing
// backend) they fall back to built-in sample listings, so the feed is never an empty tab.

#include "core/state/state.h"
#include "data/models/banner_model.h"
#include "data/models/category.h"
#include "data/models/product.h"
#include "data/models/service.h"
#include "data/repositories/categories_repository.h"
#include "data/repositories/products_repository.h"
#include "data/repositories/services_repository.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kavri::home {

extern const state::Provider<std::shared_ptr<data::ProductsRepository>> productsRepositoryProvider;
extern const state::Provider<std::shared_ptr<data::ServicesRepository>> servicesRepositoryProvider;
extern const state::Provider<std::shared_ptr<data::CategoriesRepository>> categoriesRepositoryProvider;

// The id of the category chosen on the home tab; none for "All".
extern const state::StateProvider<std::optional<qint64>> selectedCategoryProvider;

// The three banners, "b1", "b2", "b3".
extern const state::Provider<QList<data::HomeBanner>> bannersProvider;

// Live products near the user: city and country, then the country, then anywhere (at most 10).
extern const state::FutureProvider<QList<data::Product>> trendingProductsProvider;
// The newest products: in the user's city, then anywhere.
extern const state::FutureProvider<QList<data::Product>> justListedProvider;
// Featured services (at most 8).
extern const state::FutureProvider<QList<data::Service>> featuredServicesProvider;
// Products of the signed-in user's interest categories; empty with a category chosen (nothing is
// asked then), for a guest and on failure. Follows the signed-in user.
extern const state::FutureProvider<QList<data::Product>> recommendedProductsProvider;
// The active product categories in the repository's order. A failure is passed on.
extern const state::FutureProvider<QList<data::Category>> categoriesProvider;

// Loads the categories again when their last load failed, so one failure does not leave only "All"
// for the rest of the run. Screens that show categories call it when they open.
void retryFailedCategories(state::ProviderContainer &container);

// The country of a place label: the text after its last comma, trimmed; none without a comma.
std::optional<QString> countryOfLabel(const std::optional<QString> &label);

// Whether `product` is one of the built-in samples, which have no row in the backend.
bool isSampleProduct(const data::Product &product);

} // namespace kavri::home
