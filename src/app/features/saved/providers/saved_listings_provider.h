#pragma once

#include "core/state/state.h"
#include "data/models/product.h"

#include <QList>

namespace kavri::saved {

// The products the signed-in user saved (favourites of entity type "product"), in the backend's order.
// Empty, with nothing sent, while signed out; a failed read is an empty list too. Kept for the run and
// loaded again when the user changes or a saved state is toggled (it is invalidated then).
extern const state::FutureProvider<QList<data::Product>> savedListingsProvider;

} // namespace kavri::saved
