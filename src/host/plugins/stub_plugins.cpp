// Placeholder registrations until each plugin has its own file; every call is "not implemented".
#include "plugins.h"

namespace kavri::host {
namespace {
// Registers a handler that fails whatever method is called and ignores the arguments. Unlike
// setNotImplementedHandler(), its message names the method, as in "share is not implemented on
// this platform".
void notImplemented(const kavri::engine::PluginRegistrar &registrar, const QString &channel)
{
    registrar.setMethodHandler(channel, [](QString method, QVariant) -> QCoro::Task<QVariant> {
        throw kavri::engine::ChannelError(kavri::engine::ErrorCode::NotImplemented,
                                          QStringLiteral("%1 is not implemented on this platform").arg(method));
        // This is not reached, but the co_return is what makes the lambda a coroutine. Without it
        // the exception would leave the call directly instead of being delivered through the task.
        co_return {};
    });
}
} // namespace

// A program may hold only one definition of each of these functions, so a line here cannot be
// linked together with a plugin file that defines the same one.
void registerDeepLinksPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/deep_links"); }
void registerNetworkReachabilityPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/network_reachability"); }
void registerFilePanelsPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/file_panels"); }
void registerSecureStoragePlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/secure_storage"); }
void registerLocationPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/location"); }
void registerPackageInfoPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/package_info"); }
void registerStandardDirectoriesPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/standard_directories"); }
void registerSharingPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/sharing"); }
void registerKeyValueStorePlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/shared_preferences"); }
void registerAppleSignInPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/apple_sign_in"); }
void registerSqlitePlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/sqlite"); }
void registerUrlOpeningPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/url_launcher"); }
void registerVideoPlaybackPlugin(const kavri::engine::PluginRegistrar &r) { notImplemented(r, "kavri/video_player"); }
// Answering false makes every start count as the first one, so the process carries on and hands
// over no links.
bool handOffToRunningInstance(const QStringList &) { return false; }

} // namespace kavri::host
