#pragma once

namespace kavri::devbackend {

struct ServerContext;

// The REST service at /rest/v1: tables, views and /rpc/<function> of the public schema.
void registerRestRoutes(ServerContext &context);

} // namespace kavri::devbackend
