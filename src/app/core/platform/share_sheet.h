#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavri::platform {

// How a shared text left the app.
enum class SharedVia {
    Clipboard,  // copied; the desktop has no share sheet, so the user pastes it where they like
    ShareSheet, // handed to a system share sheet
};

// The system share sheet, or the closest the desktop offers.
class ShareSheet
{
public:
    explicit ShareSheet(kavri::engine::PluginRegistry *registry = nullptr);

    QCoro::Task<SharedVia> share(QString text, std::optional<QString> subject = std::nullopt) const;

private:
    kavri::engine::Channel m_channel;
};

} // namespace kavri::platform
