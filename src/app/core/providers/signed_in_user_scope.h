#pragma once

#include "core/backend/auth_events.h"

namespace kavri::state {
class ProviderContainer;
}
namespace kavri::backend {
class BackendClient;
}

namespace kavri {

// Keeps the container's user key equal to the signed-in user's id ("" when signed out), so that
// providers holding one user's data start afresh when another user signs in. The returned
// subscription must live as long as the container.
[[nodiscard]] backend::Subscription followSignedInUser(state::ProviderContainer &container,
                                                       backend::BackendClient &client);

} // namespace kavri
