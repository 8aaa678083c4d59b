#pragma once

namespace kavri::devbackend {

struct ServerContext;

// The realtime service at /realtime/v1/websocket.
void registerRealtime(ServerContext &context);

} // namespace kavri::devbackend
