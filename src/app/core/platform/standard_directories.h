#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kavri::platform {

// The application's standard directories, as absolute paths.
class StandardDirectories
{
public:
    explicit StandardDirectories(kavri::engine::PluginRegistry *registry = nullptr);

    // The application's own data (created when missing).
    QCoro::Task<QString> supportDirectory() const;
    // Data that may be rebuilt, such as the image cache (created when missing).
    QCoro::Task<QString> cacheDirectory() const;
    QCoro::Task<QString> temporaryDirectory() const;
    // The user's documents.
    QCoro::Task<QString> documentsDirectory() const;

private:
    kavri::engine::Channel m_channel;
};

} // namespace kavri::platform
