#pragma once

// What the product listing page reads: the listing (one view counted per load), similar listings of
// its category, and its reviews. Every entry is kept for the run, one per argument.

#include "core/state/state.h"
#include "data/models/product.h"
#include "data/models/review.h"
#include "data/repositories/reviews_repository.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kavri::listings {

// The product with its pictures and seller, or none when no row has the id. Each load that finds the
// row counts one view first; a failing query or view count is the entry's error.
extern const state::FutureProviderFamily<std::optional<data::Product>, QString> listingDetailProvider;

// At most 6 approved products of the category (of every category for none), in trending order, with
// no place. A failure is passed on: the page shows nothing for it and asks again next time.
extern const state::FutureProviderFamily<QList<data::Product>, std::optional<qint64>> similarListingsProvider;

extern const state::Provider<std::shared_ptr<data::ReviewsRepository>> reviewsRepoProvider;

// The newest 20 reviews of the product; empty on any failure.
extern const state::FutureProviderFamily<QList<data::Review>, QString> productReviewsProvider;

} // namespace kavri::listings
