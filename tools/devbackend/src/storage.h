#pragma once

namespace kavri::devbackend {

struct ServerContext;

// The storage service at /storage/v1.
void registerStorageRoutes(ServerContext &context);

} // namespace kavri::devbackend
