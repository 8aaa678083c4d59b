/*
 * Claims the network-reachability channel with a handler that answers calls as not implemented; it
 * keeps no state, so no plugin object is created.
 */
#include "network_reachability_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

namespace kavri::host {

void NetworkReachabilityPlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    plugin::setNotImplementedHandler(registrar, kavri::channels::NetworkReachability);
}

void registerNetworkReachabilityPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    NetworkReachabilityPlugin::registerWith(registrar);
}

} // namespace kavri::host
