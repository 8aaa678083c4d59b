/*
 * Maps the kind named in a "getDirectory" call to a path from Qt's standard locations. Both
 * functions are static and the handler captures nothing, so registering leaves no object to own or
 * destroy.
 */
#include "standard_directories_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QDir>
#include <QStandardPaths>

namespace kavri::host {

QString StandardDirectoriesPlugin::directory(const QString &kind)
{
    QString path;
    bool create = false;
    if (kind == QLatin1String("support")) {
        // Qt builds this path and the cache path from the application's organization and name, so
        // both must be set before the first call; changing them later points to other directories.
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        create = true;
    } else if (kind == QLatin1String("cache")) {
        path = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        create = true;
    } else if (kind == QLatin1String("temporary")) {
        path = QDir::tempPath();
    } else if (kind == QLatin1String("documents")) {
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    } else {
        plugin::failBadArguments(QStringLiteral("unknown directory kind \"%1\"").arg(kind));
    }
    // An empty path means Qt found no such location. mkpath() also succeeds when the directory
    // already exists, so asking again is fine. The temporary and documents paths are returned
    // without a check that they exist.
    if (path.isEmpty() || (create && !QDir().mkpath(path)))
        throw kavri::engine::ChannelError(QStringLiteral("unavailable"),
                                          QStringLiteral("No %1 directory is available").arg(kind));
    return QDir::cleanPath(path);
}

void StandardDirectoriesPlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    plugin::setSyncHandler(registrar, kavri::channels::StandardDirectories,
                           [](const QString &method, const QVariant &arguments) {
                               if (method != QLatin1String("getDirectory"))
                                   plugin::failUnknownMethod(kavri::channels::StandardDirectories, method);
                               const QVariantMap args = plugin::argumentMap(arguments);
                               return QVariant(directory(plugin::requireString(args, QStringLiteral("kind"))));
                           });
}

void registerStandardDirectoriesPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    StandardDirectoriesPlugin::registerWith(registrar);
}

} // namespace kavri::host
