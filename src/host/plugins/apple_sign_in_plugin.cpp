/*
 * Registers the AppleSignIn channel with the shared not-implemented handler; the free function
 * forwards to the class's static method, which keeps no state.
 */
#include "apple_sign_in_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

namespace kavri::host {

void AppleSignInPlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    plugin::setNotImplementedHandler(registrar, kavri::channels::AppleSignIn);
}

void registerAppleSignInPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    AppleSignInPlugin::registerWith(registrar);
}

} // namespace kavri::host
