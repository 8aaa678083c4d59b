// The splash screen: one navigation at the end of its wait, decided by the session of that moment
// (never by the guest flag, never earlier because of an auth event), and none once it is gone.

#include "features/auth/screens/splash_screen_state.h"
#include "support/app_fixture.h"
#include "support/auth_answers.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace kavri;
using namespace std::chrono_literals;
using kavri::test::AppFixture;
using kavri::test::runTask;
using kavri::test::sessionAnswerFor;

namespace {
std::optional<QString> userFor(bool signedIn)
{
    return signedIn ? std::optional<QString>(QStringLiteral("user-1")) : std::nullopt;
}
} // namespace

class TestSplashScreen : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { guestMode = false; }

    // The guest flag lifts every redirect, so the router opens exactly what the page asked for.
    void goesBySessionAlone_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QString>("target");
        QTest::newRow("no session") << false << false << "/login";
        QTest::newRow("no session, guest") << false << true << "/login";
        QTest::newRow("session") << true << false << "/home";
        QTest::newRow("session, guest") << true << true << "/home";
    }
    void goesBySessionAlone()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, guest);
        QFETCH(QString, target);
        AppFixture f(userFor(signedIn));
        guestMode = guest;
        SplashScreenState state(f.context, 50ms);
        QCOMPARE(f.router.location(), QStringLiteral("/splash"));
        QTRY_COMPARE(f.router.location(), target);
        QCOMPARE(f.router.stack().size(), 1);
    }

    void sessionBegunDuringTheWaitLeadsHomeWithoutShorteningIt()
    {
        AppFixture f;
        guestMode = true;
        SplashScreenState state(f.context, 1h);
        QSignalSpy redraws(&state, &SplashScreenState::authEvent);
        f.view.settle();
        const int before = redraws.count();

        f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-2")));
        runTask(f.backend.client().auth().signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("pw")));
        QTRY_VERIFY(redraws.count() > before);
        QCOMPARE(f.router.location(), QStringLiteral("/splash"));
        QVERIFY(state.waitTimer().isActive());
        QVERIFY(state.waitTimer().remainingTime() > 60 * 1000);

        state.finishWait();
        QCOMPARE(f.router.location(), QStringLiteral("/home"));
    }

    void goneBeforeTheWaitEndsGoesNowhere()
    {
        AppFixture f;
        auto state = std::make_unique<SplashScreenState>(f.context, 50ms);
        state.reset();
        QTest::qWait(200);
        QCOMPARE(f.router.location(), QStringLiteral("/splash"));
    }

    void viewShowsTheBrandForTwoSecondsThenSignIn()
    {
        AppFixture f;
        QElapsedTimer clock;
        clock.start();
        QQuickItem *root = f.view.load(QStringLiteral("features/auth/screens/SplashScreen.qml"));
        QVERIFY(root);
        auto *group = root->findChild<QQuickItem *>(QStringLiteral("splashGroup"));
        QVERIFY(group);
        // Fully transparent (as in the first frame, which then shows the gradient alone) it is not
        // built at all.
        group->setOpacity(0.0);
        QVERIFY(!group->isVisible());
        group->setOpacity(0.01);
        QVERIFY(group->isVisible());
        QCOMPARE(f.view.textOf(QStringLiteral("splashBrand")), QStringLiteral("KAVRI"));
        QCOMPARE(f.view.textOf(QStringLiteral("splashTagline")), QString::fromUtf8("Buy · Sell · Connect"));

        // Faded in and at full size before the wait ends.
        QTRY_VERIFY(group->opacity() == 1.0 && group->scale() == 1.0);
        QVERIFY(group->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), QStringLiteral("/login"), 5000);
        QVERIFY2(clock.elapsed() >= 1950, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
