#pragma once

#include "plugin_registry.h"

#include <QObject>
#include <QStringList>

#include <functional>

// The host's native plugins. Each registers its channel handlers with the registrar it is given.
namespace kavri::host {

void registerDeepLinksPlugin(const kavri::engine::PluginRegistrar &registrar);
void registerNetworkReachabilityPlugin(const kavri::engine::PluginRegistrar &registrar);
void registerFilePanelsPlugin(const kavri::engine::PluginRegistrar &registrar);
void registerSecureStoragePlugin(const kavri::engine::PluginRegistrar &registrar);
void registerLocationPlugin(const kavri::engine::PluginRegistrar &registrar);
void registerPackageInfoPlugin(const kavri::engine::PluginRegistrar &registrar);
void registerStandardDirectoriesPlugin(const kavri::engine::PluginRegistrar &registrar);
void registerSharingPlugin(const kavri::engine::PluginRegistrar &registrar);
void registerKeyValueStorePlugin(const kavri::engine::PluginRegistrar &registrar);
void registerAppleSignInPlugin(const kavri::engine::PluginRegistrar &registrar);
void registerSqlitePlugin(const kavri::engine::PluginRegistrar &registrar);
void registerUrlOpeningPlugin(const kavri::engine::PluginRegistrar &registrar);
void registerVideoPlaybackPlugin(const kavri::engine::PluginRegistrar &registrar);

// Deep links: when another instance of the program is already running, hands it the links among
// `arguments` and returns true (this process should then exit). Returns false when this process is
// the first one; it then listens for the links of later starts.
bool handOffToRunningInstance(const QStringList &arguments);

// Calls `callback` whenever a later start of the program hands over to this one.
void onAnotherStart(QObject *context, std::function<void()> callback);

} // namespace kavri::host
