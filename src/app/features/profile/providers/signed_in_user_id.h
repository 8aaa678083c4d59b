#pragma once

#include "features/auth/providers/auth_providers.h"
#include "core/state/state.h"

#include <QString>

namespace kavri::profile {

// The signed-in user's id, empty while signed out, as a dependency of a build: the build runs again
// when another user signs in or out, not on every token renewal (which rebuilds currentUserProvider).
inline QString watchSignedInUserId(state::Ref &ref)
{
    return ref.watch(currentUserProvider.select(
        [](const std::optional<backend::AuthUser> &user) { return user ? user->id() : QString(); }));
}

} // namespace kavri::profile
