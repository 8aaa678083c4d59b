#include "storage.h"

#include "http_util.h"

namespace kavri::devbackend {

// Placeholder until the storage service lands.
void registerStorageRoutes(ServerContext &) {}

} // namespace kavri::devbackend
