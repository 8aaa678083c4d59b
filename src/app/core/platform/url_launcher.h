#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QUrl>

namespace kavri::platform {

// Opening a link (web, mail, phone, SMS) in the desktop's default outside application.
class UrlLauncher
{
public:
    explicit UrlLauncher(kavri::engine::PluginRegistry *registry = nullptr);

    // Whether the link is of a kind that is opened and some application takes it.
    QCoro::Task<bool> canLaunch(QUrl url) const;
    // False when the link was refused or nothing opened it.
    QCoro::Task<bool> launch(QUrl url) const;

private:
    kavri::engine::Channel m_channel;
};

} // namespace kavri::platform
