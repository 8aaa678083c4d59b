// What every view reaches through AppContext: the theme that follows the theme mode, the language,
// and the program's message bars with their view.

#include "core/providers/settings_providers.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::test::AppFixture;
using kavri::test::runTask;
using kavri::ui::MessageBar;

// Loads a small QML page whose colour and dark flag are bound to AppContext, then changes the
// theme mode from C++ and reads the page's properties back. This proves that the bindings are
// notified, not just that the context holds the right values.
class TestAppContext : public QObject
{
    Q_OBJECT
private slots:
    void viewsFollowTheThemeMode()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText("import QtQuick\n"
                                           "import Kavri\n"
                                           "Rectangle {\n"
                                           "    objectName: \"page\"\n"
                                           "    color: AppContext.theme.pageBackground\n"
                                           "    property bool dark: AppContext.dark\n"
                                           "}\n");
        // A page that failed to load is null, and the reads below would dereference it.
        QVERIFY(root);
        QCOMPARE(root->property("color").value<QColor>(), QColor(0xF3, 0xF4, 0xF6));
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::dark));
        QCOMPARE(root->property("dark").toBool(), true);
        // No animation duration is set in this test, and the final colour is expected at once.
        QCOMPARE(root->property("color").value<QColor>(), QColor(0x0A, 0x0A, 0x0A));

        // "system" follows the desktop.
        f.systemDark = false;
        // The desktop flag is cleared before this, so leaving dark mode for "system" must turn the
        // page light.
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::system));
        QCOMPARE(root->property("dark").toBool(), false);
        f.systemDark = true;
        // The mode stays "system" here: installing a new source must by itself make the context
        // ask again and notify the page.
        f.context.setSystemDarkSource([] { return true; });
        QCOMPARE(root->property("dark").toBool(), true);
    }
};

QTEST_MAIN(TestAppContext)
#include "tst_app_context.moc"
