/*
 * Loads libApp.so from the directory in KAVRI_BIN_DIR into an EngineView attached to an 800x600
 * window, and waits for the started signal before it looks up the root item. The root must take
 * the window's size and follow a resize, with no QML warning.
 */
#include "engine_view.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// The library's entry point, run by the engine, puts the root view into the window.
class TestFirstFrame : public QObject
{
    Q_OBJECT
private slots:
    void entryPointShowsTheRootView()
    {
        QQuickWindow window;
        window.resize(800, 600);
        kavri::engine::EngineView view(qEnvironmentVariable("KAVRI_BIN_DIR") + "/libApp.so");
        view.attachTo(&window);
        QList<QQmlError> warnings;
        connect(view.qmlEngine(), &QQmlEngine::warnings, this, [&](const QList<QQmlError> &w) { warnings += w; });
        window.show();
        // The spy records only signals sent after it is made, so it must exist before the event
        // loop runs.
        QSignalSpy started(&view, &kavri::engine::EngineView::started);
        QVERIFY2(started.wait(5000), qPrintable(view.loadError()));
        QQuickItem *root = nullptr;
        QTRY_VERIFY((root = view.rootItem()->findChild<QQuickItem *>("kavriApp")) != nullptr);
        QTRY_COMPARE(root->width(), 800.0);
        QCOMPARE(root->height(), 600.0);
        window.resize(640, 480);
        QTRY_COMPARE(root->width(), 640.0);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
