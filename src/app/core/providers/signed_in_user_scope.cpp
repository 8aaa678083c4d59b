/*
 * Sets the container's user key on each auth event, to the session's user id or to an empty string
 * without a session.
 */
#include "core/providers/signed_in_user_scope.h"

#include "core/backend/backend_client.h"
#include "core/state/state.h"

namespace kavri {

backend::Subscription followSignedInUser(state::ProviderContainer &container, backend::BackendClient &client)
{
    return client.onAuthStateChange([&container](const backend::AuthEvent &event) {
        container.setUserKey(event.session ? event.session->user().id() : QString());
    });
}

} // namespace kavri
