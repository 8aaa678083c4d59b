#pragma once

#include <QObject>

namespace kavri::host {

// The application's delegate: answers the platform's questions about the program's life.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);

    // Closing the last window ends the program.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // Window state restoration uses secure coding.
    bool applicationSupportsSecureRestorableState() const { return true; }
};

} // namespace kavri::host
