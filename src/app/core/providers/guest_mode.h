#pragma once

namespace kavri {

// Set by "Skip for now" on the sign-in screen and cleared whenever that screen opens. Not stored.
// While it is set the router redirects nothing.
inline bool guestMode = false;

} // namespace kavri
