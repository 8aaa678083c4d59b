#include "plugins/plugins.h"
#include "program.h"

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

    return kavri::host::runMainWindow();
}
