#pragma once

#include "plugin_registry.h"

namespace kavri::host {

// Video playback. App does not use it; every call fails with "unimplemented".
class VideoPlaybackPlugin
{
public:
    static void registerWith(const kavri::engine::PluginRegistrar &registrar);
};

} // namespace kavri::host
