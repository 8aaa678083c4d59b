#include "realtime.h"

#include "http_util.h"

namespace kavri::devbackend {

// Placeholder until the realtime service lands.
void registerRealtime(ServerContext &) {}

} // namespace kavri::devbackend
