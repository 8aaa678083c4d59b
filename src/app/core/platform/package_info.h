#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kavri::platform {

// The installed application's version and build number.
class PackageInfo
{
public:
    PackageInfo(QString version, QString buildNumber);

    // Asks the platform; fails with its ChannelError.
    static QCoro::Task<PackageInfo> fromPlatform(kavri::engine::PluginRegistry *registry = nullptr);

    const QString &version() const { return m_version; }
    const QString &buildNumber() const { return m_buildNumber; }

private:
    QString m_version;
    QString m_buildNumber;
};

} // namespace kavri::platform
