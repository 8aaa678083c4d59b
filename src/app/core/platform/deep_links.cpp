/*
 * Passes the text events of one channel on as URLs and records the id of each listener, so that
 * destruction can end those still active. Events that are not text or not a valid URL are dropped
 * without a report.
 */
#include "core/platform/deep_links.h"

#include "channel_names.h"

namespace kavri::platform {

DeepLinks::DeepLinks(kavri::engine::PluginRegistry *registry)
    : m_channel(kavri::channels::DeepLinks, registry)
{
}

DeepLinks::~DeepLinks()
{
    for (int id : std::as_const(m_listeners))
        m_channel.unlisten(id);
}

int DeepLinks::listen(std::function<void(const QUrl &)> onLink)
{
    const int id = m_channel.listen([onLink = std::move(onLink)](const QVariant &event) {
        if (event.typeId() != QMetaType::QString)
            return;
        const QUrl link(event.toString());
        if (link.isValid())
            onLink(link);
    });
    m_listeners.append(id);
    return id;
}

void DeepLinks::unlisten(int id)
{
    // Only an id still on this object's list reaches the channel, so a second call with the same
    // id does nothing.
    if (m_listeners.removeOne(id))
        m_channel.unlisten(id);
}

} // namespace kavri::platform
