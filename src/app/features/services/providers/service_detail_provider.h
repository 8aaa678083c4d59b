#pragma once

// What the service page reads: the service with its pictures, packages and provider, and its five
// newest reviews. Both are kept for the run, one entry per service id, and load again only after an
// invalidation (the owner's edit, a written review).

#include "core/state/state.h"
#include "data/models/review.h"
#include "data/models/service.h"

#include <QList>
#include <QString>

#include <optional>

namespace kavri::services {

// The service, or none when no row has the id. A failure is the entry's error.
extern const state::FutureProviderFamily<std::optional<data::Service>, QString> serviceDetailProvider;

// The newest 5 reviews of the service. A failure is the entry's error (the page then shows none).
extern const state::FutureProviderFamily<QList<data::Review>, QString> serviceReviewsProvider;

} // namespace kavri::services
