#pragma once

#include "plugin_registry.h"

namespace kavri::host {

// Sign-in with an Apple account. App does not use it; every call fails with "unimplemented".
class AppleSignInPlugin
{
public:
    static void registerWith(const kavri::engine::PluginRegistrar &registrar);
};

} // namespace kavri::host
