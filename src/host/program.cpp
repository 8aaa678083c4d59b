#include "program.h"

#include "app_delegate.h"
#include "main_window.h"
#include "plugins/plugins.h"

#include <QGuiApplication>

namespace kavri::host {

int runMainWindow(const QString &appLibrary)
{
    AppDelegate delegate;
    MainWindow window(appLibrary);
    // A later start (a link opened from the browser, say) brings the window to the front.
    onAnotherStart(&window, [&window] {
        window.show();
        window.raise();
        window.requestActivate();
    });
    window.show();
    const int status = QGuiApplication::exec();
    return window.appFailed() ? 1 : status;
}

} // namespace kavri::host
