#pragma once

#include "core/state/state.h"
#include "data/models/profile.h"

#include <optional>

namespace kavri::profile {

// The signed-in user's profile, its row made when missing; none while signed out (nothing sent). A
// failed read is the provider's error. Loaded again when the user changes, and invalidated after the
// user changes the profile or the seller offerings.
extern const state::FutureProvider<std::optional<data::Profile>> myProfileProvider;

} // namespace kavri::profile
