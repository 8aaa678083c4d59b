#pragma once

// The number of unread chat messages for the inbox badge: the other side's messages not yet read,
// counted once by a query and then over the whole `messages` table's row stream.

#include "core/state/state.h"

namespace kavri::messaging {

extern const state::StreamProvider<int> unreadCountProvider;

} // namespace kavri::messaging
