#pragma once

#include "core/backend/backend_client.h"
#include "core/state/state.h"

namespace kavri {

// The one backend client of the program. Tests put a client of their own in its place.
inline const state::Provider<backend::BackendClient *> backendClientProvider{
    QStringLiteral("backendClientProvider"), [](state::Ref &) { return &backend::BackendClient::instance(); }};

} // namespace kavri
