#pragma once

#include "plugin_registry.h"

namespace kavri::host {

// Registers the 13 native plugins, in their fixed order, each under its class name.
void RegisterGeneratedPlugins(kavri::engine::PluginRegistry &registry);

} // namespace kavri::host
