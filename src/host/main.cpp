#include "app_delegate.h"
#include "main_window.h"
#include "plugins/plugins.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavri"));
    QApplication::setOrganizationName(QStringLiteral("Kavri"));
    QApplication::setOrganizationDomain(QStringLiteral("kavri.app"));
    QApplication::setApplicationVersion(QStringLiteral(KAVRI_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kavriapp"));

    // A second start with a link hands it to the running program and ends.
    if (kavri::host::handOffToRunningInstance(QApplication::arguments()))
        return 0;

    kavri::host::AppDelegate delegate;
    kavri::host::MainWindow window;
    // A later start (a link opened from the browser, say) brings the window to the front.
    kavri::host::onAnotherStart(&window, [&window] {
        window.show();
        window.raise();
        window.requestActivate();
    });
    window.show();
    return QApplication::exec();
}
