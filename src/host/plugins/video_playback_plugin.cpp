/*
 * Puts the shared not-implemented handler on the video player channel; since no state is involved,
 * registration is static and no plugin object is created.
 */
#include "video_playback_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

namespace kavri::host {

void VideoPlaybackPlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    plugin::setNotImplementedHandler(registrar, kavri::channels::VideoPlayer);
}

void registerVideoPlaybackPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    VideoPlaybackPlugin::registerWith(registrar);
}

} // namespace kavri::host
