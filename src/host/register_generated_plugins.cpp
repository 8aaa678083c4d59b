/*
 * Connects the host's native plugins to the engine's plugin registry. For each plugin the registry
 * is asked for a registrar under that plugin's name, and the registrar goes straight to the
 * plugin's own free register function, which installs its channel handlers. Nothing is kept here
 * between calls.
 */
#include "register_generated_plugins.h"

#include "plugins/plugins.h"

namespace kavri::host {

void RegisterGeneratedPlugins(kavri::engine::PluginRegistry &registry)
{
    // The name given to registrarForPlugin and the register function are paired by hand, so a new
    // plugin needs both on one line.
    registerDeepLinksPlugin(registry.registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
    registerNetworkReachabilityPlugin(registry.registrarForPlugin(QStringLiteral("NetworkReachabilityPlugin")));
    registerFilePanelsPlugin(registry.registrarForPlugin(QStringLiteral("FilePanelsPlugin")));
    registerSecureStoragePlugin(registry.registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    registerLocationPlugin(registry.registrarForPlugin(QStringLiteral("LocationPlugin")));
    registerPackageInfoPlugin(registry.registrarForPlugin(QStringLiteral("PackageInfoPlugin")));
    registerStandardDirectoriesPlugin(registry.registrarForPlugin(QStringLiteral("StandardDirectoriesPlugin")));
    registerSharingPlugin(registry.registrarForPlugin(QStringLiteral("SharingPlugin")));
    registerKeyValueStorePlugin(registry.registrarForPlugin(QStringLiteral("KeyValueStorePlugin")));
    registerAppleSignInPlugin(registry.registrarForPlugin(QStringLiteral("AppleSignInPlugin")));
    registerSqlitePlugin(registry.registrarForPlugin(QStringLiteral("SqlitePlugin")));
    registerUrlOpeningPlugin(registry.registrarForPlugin(QStringLiteral("UrlOpeningPlugin")));
    registerVideoPlaybackPlugin(registry.registrarForPlugin(QStringLiteral("VideoPlaybackPlugin")));
}

} // namespace kavri::host
