#pragma once

#include "core/state/state.h"
#include "data/models/product.h"

#include <QList>

namespace kavri::profile {

// The signed-in user's own listings of every status, newest first. Empty, with nothing sent, while
// signed out; a failed read is an empty list too. Loaded again when the user changes, and invalidated
// after posting, editing, pausing, selling, relisting or deleting a listing.
extern const state::FutureProvider<QList<data::Product>> myListingsProvider;

} // namespace kavri::profile
