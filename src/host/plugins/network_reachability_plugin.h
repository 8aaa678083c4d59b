#pragma once

#include "plugin_registry.h"

namespace kavri::host {

// Network reachability. App does not use it; every call fails with "unimplemented".
class NetworkReachabilityPlugin
{
public:
    static void registerWith(const kavri::engine::PluginRegistrar &registrar);
};

} // namespace kavri::host
