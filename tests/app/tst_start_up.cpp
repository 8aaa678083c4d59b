/*
 * Starts the app library in an EngineView over an in-memory platform and checks the outcome: a
 * root view that follows the window, or no view when the settings store fails. What each test
 * seeds or makes fail must be set on the platform before the view starts, as start-up reads it
 * then.
 */
#include "core/providers/shared_preferences_provider.h"
#include "engine_view.h"
#include "main.h"
#include "support/in_memory_platform.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using kavri::engine::EngineView;
using kavri::engine::PluginRegistry;

namespace {
QString appLibrary()
{
    // KAVRI_BIN_DIR must be set for the run; unset, the path becomes "/libApp.so".
    return qEnvironmentVariable("KAVRI_BIN_DIR") + "/libApp.so";
}
} // namespace

// The library's start-up as the engine runs it: backend client, settings store, view tree.
class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, once its local platform and view are gone, so no test inherits the
    // global registry's state.
    void cleanup() { PluginRegistry::global().reset(); }

    void settingsReadWithoutTheOverrideFail()
    {
        kavri::state::ProviderContainer container;
        try {
            // The read itself has to throw; reaching QFAIL means an unbound provider gave a value.
            container.read(kavri::sharedPreferencesProvider);
            QFAIL("expected a failure");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("sharedPreferencesProvider must be overridden in main()"));
        }
    }

    void entryPointShowsTheRootViewUnderTheContainer()
    {
        kavri::test::InMemoryPlatform platform(PluginRegistry::global());
        platform.preferences().insert("theme_mode", "dark");
        QQuickWindow window;
        window.resize(800, 600);
        EngineView view(appLibrary());
        view.attachTo(&window);
        QList<QQmlError> warnings;
        connect(view.qmlEngine(), &QQmlEngine::warnings, this, [&](const QList<QQmlError> &w) { warnings += w; });
        window.show();
        // wait() counts only signals that arrive while it runs, so started has to come from the
        // event loop, not from inside show().
        QSignalSpy started(&view, &EngineView::started);
        QVERIFY2(started.wait(5000), qPrintable(view.loadError()));
        QQuickItem *root = nullptr;
        // Polled, as the view may appear after started; the assignment keeps the pointer for the
        // size checks.
        QTRY_VERIFY((root = view.rootItem()->findChild<QQuickItem *>("kavriApp")) != nullptr);
        QTRY_COMPARE(root->width(), 800.0);
        QCOMPARE(root->height(), 600.0);
        window.resize(640, 480);
        QTRY_COMPARE(root->width(), 640.0);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));

        // The store was read once and bound for every reader.
        auto store = kavri::app::rootContainer().read(kavri::sharedPreferencesProvider);
        QVERIFY(store != nullptr);
        QCOMPARE(store->getString("theme_mode").value_or(QString()), QStringLiteral("dark"));
        // Counted after the read above, so that read must not have reached the platform again.
        QCOMPARE(platform.callsOn("kavri/shared_preferences").size(), 1);
        // The session was looked for in the secure store before the view.
        QVERIFY(!platform.callsOn("kavri/secure_storage").isEmpty());
    }

    // Last: a failed start ends the event loop of the process.
    void aStoreThatCannotOpenStopsStartUp()
    {
        kavri::test::InMemoryPlatform platform(PluginRegistry::global());
        platform.failCalls("kavri/shared_preferences", "getAll", "read-failed", "disk gone");
        QQuickWindow window;
        EngineView view(appLibrary());
        view.attachTo(&window);
        QSignalSpy started(&view, &EngineView::started);
        // started arrives here too, so it does not mean that the app came up.
        QVERIFY(started.wait(5000));
        QTRY_VERIFY(!platform.callsOn("kavri/shared_preferences").isEmpty());
        // Absence cannot be polled for: once the failing call is seen, a view gets 50 ms to
        // appear.
        QTest::qWait(50);
        QVERIFY2(view.rootItem()->findChild<QQuickItem *>("kavriApp") == nullptr, "no view after a failed start");
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
