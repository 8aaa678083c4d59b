#pragma once

#include <QString>

// The names of the channels between App and the host's plugins. Both sides use these constants.
namespace kavri::channels {
inline const QString DeepLinks = QStringLiteral("kavri/deep_links");             // events: link texts
inline const QString NetworkReachability = QStringLiteral("kavri/network_reachability");
inline const QString FilePanels = QStringLiteral("kavri/file_panels");
inline const QString SecureStorage = QStringLiteral("kavri/secure_storage");
inline const QString Location = QStringLiteral("kavri/location");
inline const QString PackageInfo = QStringLiteral("kavri/package_info");
inline const QString StandardDirectories = QStringLiteral("kavri/standard_directories");
inline const QString Sharing = QStringLiteral("kavri/sharing");
inline const QString SharedPreferences = QStringLiteral("kavri/shared_preferences");
inline const QString AppleSignIn = QStringLiteral("kavri/apple_sign_in");
inline const QString Sqlite = QStringLiteral("kavri/sqlite");
inline const QString UrlLauncher = QStringLiteral("kavri/url_launcher");
inline const QString VideoPlayer = QStringLiteral("kavri/video_player");
} // namespace kavri::channels
