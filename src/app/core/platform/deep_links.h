#pragma once

#include "plugin_registry.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace kavri::platform {

// The "kavriapp" links that open the program: the one it was started with and every later one.
// Links that arrived before anyone listened are delivered to the first listener, in order.
class DeepLinks
{
public:
    explicit DeepLinks(kavri::engine::PluginRegistry *registry = nullptr);
    // Stops every listener made through this object.
    ~DeepLinks();
    DeepLinks(const DeepLinks &) = delete;
    DeepLinks &operator=(const DeepLinks &) = delete;

    // Calls `onLink` for each link from now on; returns an id for unlisten().
    int listen(std::function<void(const QUrl &link)> onLink);
    void unlisten(int id);

private:
    kavri::engine::Channel m_channel;
    QList<int> m_listeners;
};

} // namespace kavri::platform
