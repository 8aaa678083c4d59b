/*
 * Checks the frame around the app: the plugin order, the main window, the delegate that ends the
 * program, a start that fails, and the symbols and dependencies of the built binaries. The window
 * tests load libraries from the folder named by KAVRI_BIN_DIR, while the last three only run
 * `readelf` or `nm` on files there, so the variable must be set and both tools installed. The
 * global plugin registry outlives a single test, so cleanup resets it after each one.
 */
#include "app_delegate.h"
#include "main_window.h"
#include "program.h"
#include "register_generated_plugins.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace kavri::host;

namespace {
// Compared as a whole list, so a new plugin has to be entered here at the very position where
// RegisterGeneratedPlugins adds it.
const QStringList pluginOrder{
    "DeepLinksPlugin", "NetworkReachabilityPlugin", "FilePanelsPlugin", "SecureStoragePlugin",
    "LocationPlugin", "PackageInfoPlugin", "StandardDirectoriesPlugin", "SharingPlugin",
    "KeyValueStorePlugin", "AppleSignInPlugin", "SqlitePlugin", "UrlOpeningPlugin", "VideoPlaybackPlugin"};

QString binDir()
{
    return qEnvironmentVariable("KAVRI_BIN_DIR");
}

// What the process writes to stderr meanwhile.
class CapturedStderr
{
public:
    // Points the descriptor itself at a temporary file, so output that bypasses stdio is caught
    // too. `m_saved` keeps the real stderr open until take puts it back.
    CapturedStderr()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    // Puts stderr back even when a failed check leaves the test early.
    ~CapturedStderr() { take(); }
    QString take()
    {
        // -1 means stderr is already restored; later calls, the destructor's included, just return
        // the stored text.
        if (m_saved < 0)
            return m_text;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        // The duplicated descriptor shares its offset with `m_file`, which now stands behind the
        // last write. Without the rewind readAll would find nothing.
        m_file.seek(0);
        m_text = QString::fromUtf8(m_file.readAll());
        return m_text;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    QString m_text;
};
} // namespace

class TestHostFrame : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { kavri::engine::PluginRegistry::global().reset(); }

    void registersThePluginsInTheirOrder()
    {
        kavri::engine::PluginRegistry registry;
        RegisterGeneratedPlugins(registry);
        QCOMPARE(registry.pluginKeys(), pluginOrder);
    }

    void windowRegistersPluginsBeforeTheLibraryStarts()
    {
        MainWindow window(binDir() + "/libFakeApp.so");
        // A spy sees only signals emitted after it is made, so this relies on the view starting
        // from the event loop and not inside the MainWindow constructor.
        QSignalSpy started(window.engineView(), &kavri::engine::EngineView::started);
        QVERIFY(started.wait(5000));
        // The library saw every plugin already registered when its entry point ran.
        QCOMPARE(window.engineView()->rootItem()->property("pluginsAtStart").toStringList(), pluginOrder);
        QCOMPARE(window.title(), QStringLiteral("Kavri"));
        // The frame the window was given survives the content being set.
        QCOMPARE(window.geometry().size(), MainWindow::initialFrame().size());
        QCOMPARE(window.engineView()->rootItem()->parentItem(), window.contentItem());
    }

    void delegateEndsTheProgramWithTheLastWindow()
    {
        AppDelegate delegate;
        QVERIFY(delegate.applicationShouldTerminateAfterLastWindowClosed());
        QVERIFY(delegate.applicationSupportsSecureRestorableState());
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    }

    // App cannot be loaded: a line on stderr, the reason in the window, and status 1 once the user
    // closes the window.
    void aLibraryThatCannotLoadIsReported()
    {
        QString shown;
        QTimer closer;
        // runMainWindow makes its own window and blocks until its loop ends, so a timer running in
        // that loop has to find the window, copy the text and close it. Ticks that come before the
        // window is visible do nothing.
        connect(&closer, &QTimer::timeout, &closer, [&] {
            for (QWindow *each : QGuiApplication::topLevelWindows()) {
                auto *window = qobject_cast<MainWindow *>(each);
                QQuickItem *message = window ? window->engineView()->rootItem()->findChild<QQuickItem *>(
                                                   QStringLiteral("startFailure"))
                                             : nullptr;
                if (message && window->isVisible()) {
                    shown = message->property("text").toString();
                    window->close();
                }
            }
        });
        closer.start(20);
        // A loop that never ends would end here with status 0 and fail below.
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, qApp, &QCoreApplication::quit);
        stuck.start(20000);
        CapturedStderr captured;
        const int status = runMainWindow(binDir() + "/libNoSuchApp.so");
        // Stderr is restored before the checks, so their own output is not swallowed by the
        // capture.
        const QString log = captured.take();
        QCOMPARE(status, 1);
        QVERIFY2(shown.startsWith(QStringLiteral("Kavri could not start.")) && shown.contains("libNoSuchApp"),
                 qPrintable(shown));
        QVERIFY2(log.contains(QRegularExpression("^Kavri could not start: .*libNoSuchApp.*$",
                                                 QRegularExpression::MultilineOption)),
                 qPrintable(log));
    }

    void hostProgramDoesNotLinkTheLibrary()
    {
        QProcess readelf;
        readelf.start("readelf", {"-d", binDir() + "/KavriApp"});
        QVERIFY(readelf.waitForFinished(10000));
        const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
        QVERIFY2(dynamic.contains("libKavriEngine.so"), qPrintable(dynamic));
        QVERIFY2(!dynamic.contains("libApp.so"), qPrintable(dynamic));
        // "libKavriEngine.so" does not contain "libKavri.so", so the library required above cannot
        // trip this check.
        QVERIFY2(!dynamic.contains("libKavri.so"), qPrintable(dynamic));
    }

    // The copy the program loads binds nothing of its own by name at load time.
    void programsLibraryExportsNothingButItsEntryPoint()
    {
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", binDir() + "/libKavri.so"});
        QVERIFY(nm.waitForFinished(10000));
        QCOMPARE(nm.exitCode(), 0);
        QStringList names;
        for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            // A line such as `0000000000001139 T kavri_app_main` gives three fields: address, kind
            // and name.
            const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
            // Global symbols only (upper-case kinds); version nodes ("A") are no symbols of the code.
            if (fields.size() == 3 && fields.at(1) != QLatin1String("A") && fields.at(1).at(0).isUpper())
                names << fields.at(2);
        }
        QCOMPARE(names, QStringList{"kavri_app_main"});
    }

    void libraryExportsItsOneEntryPoint()
    {
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", binDir() + "/libApp.so"});
        QVERIFY(nm.waitForFinished(10000));
        const QString symbols = QString::fromUtf8(nm.readAllStandardOutput());
        // A C++ mangled name would start with `_Z` and carry a suffix, so it could not match
        // between "T " and the end of the line.
        QVERIFY2(symbols.contains(QRegularExpression("\\bT kavri_app_main$", QRegularExpression::MultilineOption)),
                 "libApp.so must export kavri_app_main with C linkage");
    }
};

QTEST_MAIN(TestHostFrame)
#include "tst_host_frame.moc"
