// The root navigator as the program shows it: a page that stays on the stack keeps its screen, a new
// shell builds its tab screen once, and pages covered by another page are hidden but keep their state.

#include "core/router/route_table.h"
#include "core/ui/back_navigation.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

// Qt's object hooks (the ones debugging tools use): called from every QObject's destructor.
QT_BEGIN_NAMESPACE
extern quintptr Q_CORE_EXPORT qtHookData[];
QT_END_NAMESPACE

using namespace kavri;
using kavri::test::AppFixture;

namespace {

constexpr int kRemoveQObjectHook = 4;
int homeScreensGone = 0;

void countHomeScreens(QObject *object)
{
    if (object->objectName() == QLatin1String("homeScreen"))
        ++homeScreensGone;
}

// Counts the home screens destroyed while it lives: a screen built and thrown away shows here.
struct HomeScreenCounter
{
    HomeScreenCounter()
    {
        homeScreensGone = 0;
        previous = qtHookData[kRemoveQObjectHook];
        qtHookData[kRemoveQObjectHook] = reinterpret_cast<quintptr>(&countHomeScreens);
    }
    ~HomeScreenCounter() { qtHookData[kRemoveQObjectHook] = previous; }
    quintptr previous;
};

// The frame (page) of the root navigator at `index`, bottom first.
QQuickItem *frameAt(AppFixture &f, int index)
{
    QVariant frame;
    QMetaObject::invokeMethod(f.view.find(QStringLiteral("rootNavigator")), "frameAt", Q_RETURN_ARG(QVariant, frame),
                              Q_ARG(QVariant, index));
    return frame.value<QQuickItem *>();
}

bool navigatorBusy(AppFixture &f)
{
    return f.view.find(QStringLiteral("rootNavigator"))->property("busy").toBool();
}

QQuickItem *findAny(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findAny(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestRootNavigator : public QObject
{
    Q_OBJECT
private slots:
    // A shell page built anew builds its tab screen once: no home screen is built and thrown away.
    void newShellBuildsItsTabOnce_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::newRow("go from a lone page") << false;
        QTest::newRow("pushed above a page") << true;
    }
    void newShellBuildsItsTabOnce()
    {
        QFETCH(bool, pushed);
        AppFixture f(QStringLiteral("user-1"));
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("homeScreen")));
        QTRY_VERIFY(f.backend.fake().requestCount() > 0);
        f.view.settle(200);

        f.router.go(QStringLiteral("/terms"));
        QTRY_VERIFY(!navigatorBusy(f));
        f.view.settle(200);
        HomeScreenCounter counter;
        if (pushed)
            f.router.push(QStringLiteral("/home"));
        else
            f.router.go(QStringLiteral("/home"));
        QTRY_VERIFY(!navigatorBusy(f));
        QTRY_VERIFY(f.view.find(QStringLiteral("homeScreen")));
        f.view.settle(300);
        QCOMPARE(homeScreensGone, 0);
    }

    // Back on a page that stayed below (pop, or a go to its own location), the same screen shows
    // again and nothing is asked anew.
    void pageBelowKeepsItsScreen_data()
    {
        QTest::addColumn<bool>("byGo");
        QTest::newRow("pop") << false;
        QTest::newRow("go home") << true;
    }
    void pageBelowKeepsItsScreen()
    {
        QFETCH(bool, byGo);
        AppFixture f(QStringLiteral("user-1"));
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("homeScreen")));
        QTRY_VERIFY(f.backend.fake().requestCount() > 0);
        f.view.settle(300);
        QQuickItem *home = f.view.find(QStringLiteral("homeScreen"));

        f.router.push(QStringLiteral("/terms"));
        QTRY_VERIFY(!navigatorBusy(f));
        f.backend.fake().clear();
        if (byGo)
            f.router.go(QStringLiteral("/home"));
        else
            f.router.pop();
        QTRY_VERIFY(!navigatorBusy(f));
        f.view.settle(300);
        QCOMPARE(f.view.find(QStringLiteral("homeScreen")), home);
        QCOMPARE(f.backend.fake().requestCount(), 0);
    }

    // A page covered by another is hidden once the page above has settled, shown again as the pop
    // begins (so the pop transition draws it), and keeps what was typed into it.
    void coveredPageIsHiddenAndKeepsItsState()
    {
        AppFixture f;
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("emailField")));
        QVERIFY(f.view.type(QStringLiteral("emailField"), QStringLiteral("ana@example.com")));
        QQuickItem *login = frameAt(f, 0);

        for (const char *above : {"/terms", "/privacy"}) {
            f.router.push(QString::fromLatin1(above));
            QTRY_VERIFY(!navigatorBusy(f));
        }
        QVERIFY(!login->isVisible());
        QVERIFY(!frameAt(f, 1)->isVisible());
        QVERIFY(frameAt(f, 2)->isVisible());

        f.router.pop();
        QVERIFY(navigatorBusy(f));
        QVERIFY(frameAt(f, 1)->isVisible());
        QVERIFY(!login->isVisible());
        QTRY_VERIFY(!navigatorBusy(f));
        f.router.pop();
        QVERIFY(login->isVisible());
        QTRY_VERIFY(!navigatorBusy(f));
        QCOMPARE(frameAt(f, 0), login);
        QCOMPARE(f.view.textOf(QStringLiteral("emailField")), QStringLiteral("ana@example.com"));
    }

    // The home feed under another page keeps its scroll position, and its carousel knows it is
    // covered (its autoplay stands still) until the page above is gone.
    void coveredHomeKeepsItsScrollAndStillsItsCarousel()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("bannerSlider")));
        QQuickItem *feed = f.view.find(QStringLiteral("homeFeed"));
        QTRY_VERIFY(feed->property("contentHeight").toReal() > feed->height() + 120);
        feed->setProperty("contentY", 120.0);
        QObject *carousel = f.view.find(QStringLiteral("bannerSlider"))->property("sliderState").value<QObject *>();
        QVERIFY(carousel);
        QVERIFY(!carousel->property("covered").toBool());

        f.router.push(QStringLiteral("/terms"));
        QTRY_VERIFY(!navigatorBusy(f));
        QVERIFY(!frameAt(f, 0)->isVisible());
        QVERIFY(carousel->property("covered").toBool());
        QVERIFY(findAny(frameAt(f, 0), QStringLiteral("homeFeed")) == feed);

        f.router.pop();
        QTRY_VERIFY(!navigatorBusy(f));
        QVERIFY(!carousel->property("covered").toBool());
        QCOMPARE(f.view.find(QStringLiteral("homeFeed")), feed);
        QCOMPARE(feed->property("contentY").toReal(), 120.0);
    }

    // A page a go left alone outside the shell: its back arrow, Alt+Left and the mouse's back button
    // each lead home, to the tab shell. Every such route whose page shows a back control.
    void backControlsOfALonePageLeadHome_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("control");
        for (const kavri::router::RouteDefinition &route : kavri::router::routeTable()) {
            if (route.onShell || route.pattern == QLatin1String("/splash") || route.pattern == QLatin1String("/login"))
                continue;
            QString location = route.pattern;
            location.replace(QRegularExpression(QStringLiteral(":[A-Za-z]+")), QStringLiteral("x1"));
            for (const char *control : {"arrow", "Alt+Left", "mouse"})
                QTest::addRow("%s %s", qPrintable(route.pattern), control) << location << QString::fromLatin1(control);
        }
    }
    void backControlsOfALonePageLeadHome()
    {
        QFETCH(QString, location);
        QFETCH(QString, control);
        AppFixture f(QStringLiteral("user-1"));
        f.router.go(location);
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(!navigatorBusy(f));
        f.view.settle(50);
        QQuickItem *frame = frameAt(f, 0);
        QVERIFY(frame);
        QQuickItem *arrow = kavri::ui::BackNavigation::backControlIn(frame);
        QVERIFY2(arrow, "the page shows no back control");
        if (control == QLatin1String("arrow")) {
            QVERIFY(f.view.clickAt(arrow));
        } else if (control == QLatin1String("Alt+Left")) {
            QTest::keyClick(f.view.window(), Qt::Key_Left, Qt::AltModifier);
        } else {
            const QPoint centre = frame->mapToScene(QPointF(frame->width() / 2, frame->height() / 2)).toPoint();
            QTest::mouseClick(f.view.window(), Qt::BackButton, {}, centre);
        }
        QTRY_COMPARE(f.router.location(), QStringLiteral("/home"));
        QVERIFY(f.router.top().isShell());
        QTRY_VERIFY(f.view.find(QStringLiteral("bottomBar")));
    }

    // A full-screen dialog page slides up over the page below (which stays drawn) and leaves
    // downwards; the next ordinary page slides in sideways again.
    void fullscreenDialogSlidesUp()
    {
        AppFixture f;
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("emailField")));
        QQuickItem *login = frameAt(f, 0);

        f.router.pushScreen(QStringLiteral("TermsScreen"), {}, true);
        QTRY_VERIFY(frameAt(f, 1));
        QQuickItem *dialog = frameAt(f, 1);
        QTest::qWait(60);
        QVERIFY(navigatorBusy(f));
        QVERIFY2(dialog->y() > 0 && dialog->x() == 0, qPrintable(QStringLiteral("%1,%2").arg(dialog->x()).arg(dialog->y())));
        QVERIFY(login->isVisible());
        QTRY_VERIFY(!navigatorBusy(f));
        QCOMPARE(dialog->y(), 0.0);

        f.router.pop();
        QTest::qWait(60);
        QVERIFY(navigatorBusy(f));
        QVERIFY(dialog->y() > 0);
        QCOMPARE(dialog->x(), 0.0);
        QTRY_VERIFY(!navigatorBusy(f));
        QVERIFY(login->isVisible());
        QCOMPARE(login->x(), 0.0);
        QCOMPARE(login->opacity(), 1.0);

        f.router.push(QStringLiteral("/privacy"));
        QTRY_VERIFY(frameAt(f, 1));
        QTest::qWait(40);
        QQuickItem *page = frameAt(f, 1);
        QVERIFY(navigatorBusy(f));
        // It comes in from the end edge: the right in a left-to-right layout, the left in a mirrored one.
        const qreal fromEnd = f.context.rightToLeft() ? -page->x() : page->x();
        QVERIFY2(fromEnd > 0 && page->y() == 0, qPrintable(QStringLiteral("%1,%2").arg(page->x()).arg(page->y())));
        QTRY_VERIFY(!navigatorBusy(f));
    }
};

QTEST_MAIN(TestRootNavigator)
#include "tst_root_navigator.moc"
