#pragma once

// The number of unread chat messages for the inbox badge. Until chat is part of the program it
// reports none.

#include "core/state/state.h"

namespace kavri::messaging {

inline const state::StreamProvider<int> unreadCountProvider{
    QStringLiteral("unreadCountProvider"),
    [](state::Ref &, state::StreamSink<int> sink) {
        sink.add(0);
        sink.close();
    },
    {.userScoped = true}};

} // namespace kavri::messaging
