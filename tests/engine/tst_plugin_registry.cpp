/*
 * Checks how calls and events pass through a PluginRegistry, and how an EngineView starts an app
 * library that uses it. Calls go to a channel's handler and answer on a later turn of the event
 * loop, with failures arriving as ChannelError. Events flow the other way and are held until
 * someone listens. The view tests load real libraries from the directory in KAVRI_BIN_DIR, so that
 * variable must be set, and they rely on the start being put off by one turn.
 */
#include "engine_view.h"
#include "plugin_registry.h"
#include "support/async.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace kavri::engine;
using kavri::test::runTask;

class TestPluginRegistry : public QObject
{
    Q_OBJECT
private slots:
    void callReachesHandlerAndAnswersOnALaterTurn()
    {
        PluginRegistry registry;
        QString seenMethod;
        QVariant seenArgs;
        // The handler writes into the locals above by reference, so they must live until the call
        // has been answered.
        registry.setMethodHandler("echo", [&](QString method, QVariant args) -> QCoro::Task<QVariant> {
            seenMethod = method;
            seenArgs = args;
            co_return QVariant(args.toMap().value("x").toInt() * 2);
        });
        bool completed = false;
        const Channel channel(QStringLiteral("echo"), &registry);
        const QVariantMap args{{QStringLiteral("x"), 21}};
        // A QCoro task runs at once up to its first real suspension. If invoke() answered within
        // the same turn, completed would already be true at the check below.
        auto task = [&]() -> QCoro::Task<QVariant> {
            auto v = co_await channel.invoke(QString::fromLatin1("double"), args);
            completed = true;
            co_return v;
        }();
        QVERIFY2(!completed, "a call must not complete within the caller's turn");
        // Only here does the event loop run and the handler's answer come back: 21 doubled is 42.
        QCOMPARE(runTask(std::move(task)).toInt(), 42);
        QCOMPARE(seenMethod, QStringLiteral("double"));
        QCOMPARE(seenArgs.toMap().value("x").toInt(), 21);
    }

    void failuresAreChannelErrors_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("expectedCode");
        QTest::addColumn<QString>("expectedMessagePart");
        QTest::newRow("unknown channel") << "nobody" << ErrorCode::NotImplemented << "No implementation found for method m on channel nobody";
        QTest::newRow("handler raises a channel error") << "coded" << "denied" << "no access";
        // An exception of another type must reach the caller as a ChannelError too, with the
        // general code and the original text kept in the message.
        QTest::newRow("handler raises another exception") << "throws" << ErrorCode::Failed << "boom";
    }
    void failuresAreChannelErrors()
    {
        QFETCH(QString, channel);
        QFETCH(QString, expectedCode);
        QFETCH(QString, expectedMessagePart);
        PluginRegistry registry;
        registry.setMethodHandler("coded", [](QString, QVariant) -> QCoro::Task<QVariant> {
            // The co_return after the throw is never reached, but it makes the lambda a coroutine.
            // The exception is then stored in the task and surfaces when it is awaited, not at the
            // call.
            throw ChannelError("denied", "no access");
            co_return {};
        });
        registry.setMethodHandler("throws", [](QString, QVariant) -> QCoro::Task<QVariant> {
            throw std::runtime_error("boom");
            co_return {};
        });
        try {
            runTask(registry.invoke(channel, "m"));
            QFAIL("expected a failure");
        } catch (const ChannelError &e) {
            QCOMPARE(e.code(), expectedCode);
            QVERIFY2(e.message().contains(expectedMessagePart), qPrintable(e.message()));
        }
    }

    void eventsWaitForTheFirstListenerThenFlowDirectly()
    {
        PluginRegistry registry;
        // Nobody listens yet, so both events must be held, in order.
        registry.sendEvent("links", "kavriapp://one");
        registry.sendEvent("links", "kavriapp://two");
        QStringList received;
        const int id = registry.listen("links", [&](const QVariant &v) { received << v.toString(); });
        QVERIFY(received.isEmpty()); // held events arrive on a later turn
        QTRY_COMPARE(received, (QStringList{"kavriapp://one", "kavriapp://two"}));
        registry.sendEvent("links", "kavriapp://three");
        // No waiting here: once the held events are out, sendEvent() calls the listener directly,
        // before it returns.
        QCOMPARE(received.last(), QStringLiteral("kavriapp://three"));
        registry.unlisten(id);
        registry.sendEvent("links", "kavriapp://four");
        // The fourth event was sent after unlisten(), so the count stays at three.
        QCOMPARE(received.size(), 3);
    }

    void registrationKeepsOrderAndKeysOnce()
    {
        PluginRegistry registry;
        // The second "B" must neither add a key nor move the first one; the order is that of first
        // registration, not alphabetical.
        registry.registrarForPlugin("B");
        registry.registrarForPlugin("A");
        registry.registrarForPlugin("B");
        QCOMPARE(registry.pluginKeys(), (QStringList{"B", "A"}));
    }

    void viewStartsTheLibraryOnTheNextTurnWithPluginsInPlace()
    {
        PluginRegistry registry;
        QQuickWindow window;
        EngineView view(qEnvironmentVariable("KAVRI_BIN_DIR") + "/libFakeApp.so", &registry);
        view.attachTo(&window);
        QVERIFY(!view.appStarted());
        registry.registrarForPlugin("RegisteredRightAfterTheView"); // same turn as the view
        // The spy is in place before the event loop runs again, so the signal cannot be missed.
        QSignalSpy started(&view, &EngineView::started);
        QVERIFY(started.wait(5000));
        QCOMPARE(view.rootItem()->property("startedBy").toString(), QStringLiteral("fake"));
        // The fake library records the keys it finds when it starts. Finding this one proves that
        // the start waited for the turn to end.
        QCOMPARE(view.rootItem()->property("pluginsAtStart").toStringList(),
                 QStringList{"RegisteredRightAfterTheView"});
    }

    // A library that is missing or has no entry point: the reason goes to the host and into the
    // window.
    void aLibraryThatCannotStartIsReported_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("reason");
        // Only the library's name is expected, as the rest of the text is the system loader's. The
        // other row loads a real library that merely lacks the entry point.
        QTest::newRow("missing") << "/nonexistent/libNothing.so" << "libNothing";
        QTest::newRow("no entry point") << qEnvironmentVariable("KAVRI_BIN_DIR") + "/libKavriEngine.so"
                                        << "has no entry point kavri_app_main";
    }
    void aLibraryThatCannotStartIsReported()
    {
        QFETCH(QString, library);
        QFETCH(QString, reason);
        PluginRegistry registry;
        QQuickWindow window;
        EngineView view(library, &registry);
        view.attachTo(&window);
        // The size is fixed so that the width of the message can be checked at the end: 400 less
        // 48 is 352.
        view.rootItem()->setSize(QSizeF(400, 300));
        QSignalSpy failed(&view, &EngineView::failed);
        QVERIFY(failed.wait(5000));
        QVERIFY(!view.appStarted());
        QVERIFY2(view.loadError().contains(reason), qPrintable(view.loadError()));
        // The signal carries the same text that loadError() keeps.
        QCOMPARE(failed.first().first().toString(), view.loadError());
        auto *message = view.rootItem()->findChild<QQuickItem *>(QStringLiteral("startFailure"));
        QVERIFY(message);
        QCOMPARE(message->parentItem(), view.rootItem());
        QVERIFY(message->property("text").toString().startsWith(QStringLiteral("Kavri could not start.")));
        QVERIFY(message->property("text").toString().contains(view.loadError()));
        QCOMPARE(message->width(), 400.0 - 48);
    }
};

QTEST_MAIN(TestPluginRegistry)
#include "tst_plugin_registry.moc"
