// The root view: the router's pages inside the responsive shell, in the current theme and text
// direction.

#include "core/i18n/locale_provider.h"
#include "core/providers/settings_providers.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::test::AppFixture;
using kavri::test::runTask;

namespace {

QColor colorOf(QQuickItem *item)
{
    return item->property("color").value<QColor>();
}

// The item of the current page of the root navigator.
QQuickItem *currentFrame(AppFixture &f)
{
    auto *navigator = f.view.find(QStringLiteral("rootNavigator"));
    return navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
}

} // namespace

class TestKavriApp : public QObject
{
    Q_OBJECT
private slots:
    void responsiveShell_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("backdrop");
        QTest::addColumn<int>("columnX");
        QTest::addColumn<int>("columnWidth");
        QTest::newRow("phone") << 400 << false << 0 << 400;
        QTest::newRow("exactly 600") << 600 << false << 0 << 600;
        QTest::newRow("601") << 601 << true << 1 << 600;
        QTest::newRow("desktop") << 1280 << true << 340 << 600;
    }

    void responsiveShell()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, backdrop);
        QFETCH(int, columnX);
        QFETCH(int, columnWidth);
        AppFixture f(std::nullopt, QSize(windowWidth, 700));
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QCOMPARE(f.view.find(QStringLiteral("backdrop")) != nullptr, backdrop);
        QQuickItem *column = f.view.root()->findChild<QQuickItem *>(QStringLiteral("appColumn"));
        QVERIFY(column);
        QCOMPARE(int(column->x()), columnX);
        QCOMPARE(int(column->width()), columnWidth);
        QCOMPARE(column->clip(), backdrop);
        // The page and the message bars read the column's width.
        QQuickItem *page = f.view.find(QStringLiteral("simpleLoginScreen"));
        QVERIFY(page);
        QCOMPARE(int(page->width()), columnWidth);
        QCOMPARE(int(f.view.find(QStringLiteral("messageBarHost"))->width()), columnWidth);
        QCOMPARE(int(page->height()), 700);
    }

    void resizingAcross600SwitchesAtOnce()
    {
        AppFixture f(std::nullopt, QSize(600, 700));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QQuickItem *column = f.view.root()->findChild<QQuickItem *>(QStringLiteral("appColumn"));
        QVERIFY(!f.view.find(QStringLiteral("backdrop")));
        f.view.resize(QSize(900, 700));
        QTRY_VERIFY(f.view.find(QStringLiteral("backdrop")));
        QCOMPARE(column->x(), 150.0);
        f.view.resize(QSize(500, 700));
        QTRY_VERIFY(!f.view.find(QStringLiteral("backdrop")));
        QCOMPARE(column->width(), 500.0);
    }

    void themeModeRecoloursBackdropAndPages()
    {
        AppFixture f(std::nullopt, QSize(1000, 700));
        f.router.go(QStringLiteral("/terms"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QQuickItem *backdrop = f.view.find(QStringLiteral("backdrop"));
        QCOMPARE(colorOf(backdrop), QColor(0xE5, 0xE7, 0xEB));
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::dark));
        QCOMPARE(colorOf(backdrop), QColor(0x0A, 0x0A, 0x0A));
        QCOMPARE(f.view.root()->property("dark").toBool(), true);

        // "system" follows the desktop's setting.
        f.systemDark = false;
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::system));
        QCOMPARE(colorOf(backdrop), QColor(0xE5, 0xE7, 0xEB));
        f.systemDark = true;
        f.context.setSystemDarkSource([] { return true; });
        QCOMPARE(colorOf(backdrop), QColor(0x0A, 0x0A, 0x0A));
    }

    void arabicLaysOutRightToLeft()
    {
        AppFixture f;
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        auto mirrored = [&] { return f.view.root()->property("mirrored").toBool(); };
        QVERIFY(!mirrored());
        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("ar")));
        QVERIFY(mirrored());
        QCOMPARE(f.context.locale().language(), QLocale::Arabic);
        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("fr")));
        QVERIFY(!mirrored());
    }

    // Alt+Left and the mouse's back button go back where the page shows a back control.
    void backGesturesFollowTheBackControl()
    {
        AppFixture f;
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        auto *navigator = f.view.find(QStringLiteral("rootNavigator"));
        const auto settle = [&] { QTRY_VERIFY(!navigator->property("busy").toBool()); };

        f.router.push(QStringLiteral("/terms"));
        settle();
        QTest::keyClick(f.view.window(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(f.router.stack().size(), 1);
        settle();

        f.router.push(QStringLiteral("/privacy"));
        settle();
        QTest::mouseClick(f.view.window(), Qt::BackButton, {}, QPoint(200, 400));
        QCOMPARE(f.router.stack().size(), 1);
        settle();

        // The sign-in page has no back control: nothing happens on it, even with a page below.
        f.router.go(QStringLiteral("/terms"));
        f.router.push(QStringLiteral("/login"));
        settle();
        QTRY_VERIFY(f.view.find(QStringLiteral("simpleLoginScreen")));
        QTest::keyClick(f.view.window(), Qt::Key_Left, Qt::AltModifier);
        QTest::mouseClick(f.view.window(), Qt::BackButton, {}, QPoint(200, 400));
        QCOMPARE(f.router.stack().size(), 2);
    }

    void navigatorFollowsTheRouter()
    {
        AppFixture f;
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QQuickItem *login = currentFrame(f);
        QVERIFY(f.view.find(QStringLiteral("simpleLoginScreen")));

        // A push adds a page above; pop returns to the same page, not a new one.
        f.router.push(QStringLiteral("/privacy"));
        QTRY_VERIFY(f.view.find(QStringLiteral("privacyPolicyScreen")));
        QCOMPARE(f.view.find(QStringLiteral("rootNavigator"))->property("depth").toInt(), 2);
        f.router.pop();
        QTRY_COMPARE(f.view.find(QStringLiteral("rootNavigator"))->property("depth").toInt(), 1);
        QCOMPARE(currentFrame(f), login);

        // A go rebuilds the stack.
        f.router.push(QStringLiteral("/terms"));
        f.router.go(QStringLiteral("/privacy"));
        QTRY_COMPARE(f.view.find(QStringLiteral("rootNavigator"))->property("depth").toInt(), 1);
        QTRY_VERIFY(currentFrame(f) != login);

        // A location without a route shows the error page (a guest is not sent to the splash);
        // its "Home" goes home.
        guestMode = true;
        f.router.go(QStringLiteral("/nowhere"));
        QTRY_VERIFY(f.view.find(QStringLiteral("routerErrorPage")));
        // Pages take input once their transition is over.
        QTRY_VERIFY(!f.view.find(QStringLiteral("rootNavigator"))->property("busy").toBool());
        QVERIFY(f.view.click(QStringLiteral("routerErrorHome")));
        QCOMPARE(f.router.location(), QStringLiteral("/home"));
        QTRY_VERIFY(f.view.find(QStringLiteral("mainScaffold")));
        guestMode = false;
    }

    void routeArgumentsReachTheScreen()
    {
        // A placeholder shows the path and nothing else of the location.
        AppFixture f(QStringLiteral("user-1"));
        f.router.go(QStringLiteral("/seller/u-2"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_COMPARE(f.view.textOf(QStringLiteral("placeholderTitle")), QStringLiteral("/seller/u-2"));
        const router::Page page = f.router.top();
        QCOMPARE(page.viewProperties(), (QVariantMap{{"route", "/seller/u-2"}}));
    }
};

QTEST_MAIN(TestKavriApp)
#include "tst_kavri_app.moc"
