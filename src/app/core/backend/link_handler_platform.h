#pragma once

#include "core/platform/deep_links.h"
#include "core/backend/link_handler.h"

namespace kavri::backend {

// The links of the program: the platform's deep-link channel.
class DeepLinkSource : public LinkSource
{
public:
    explicit DeepLinkSource(kavri::engine::PluginRegistry *registry = nullptr) : m_links(registry) {}

    void listen(std::function<void(const QUrl &)> onLink) override { m_links.listen(std::move(onLink)); }

private:
    kavri::platform::DeepLinks m_links;
};

} // namespace kavri::backend
