#pragma once

namespace kavri::devbackend {

struct ServerContext;

// The auth service at /auth/v1: sign-up, grants, SMS codes, reset mail, sign-out, user, authorize.
void registerAuthRoutes(ServerContext &context);

} // namespace kavri::devbackend
