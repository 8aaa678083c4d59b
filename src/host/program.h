#pragma once

#include <QString>

namespace kavri::host {

// Opens the main window over the application library `appLibrary` and runs the event loop until the
// last window closes. The exit status is 1 when the library could not be loaded.
int runMainWindow(const QString &appLibrary = QStringLiteral("App"));

} // namespace kavri::host
