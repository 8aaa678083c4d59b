// Screen benchmark: starts the real program (host window, plugins, App) against the local backend,
// opens each screen of the table below and prints, for the first visit and a re-visit, the time from
// navigation to the first frame showing its content, the requests sent until the network is quiet,
// and the process's resident memory afterwards.
//
//   scripts/devbackend start                       # demo data
//   xvfb-run -a -s "-screen 0 1280x1000x24" build/bin/bench_screens [-v] [email password]
//
// -v prints each request line. KAVRI_BENCH_BACKEND_URL points at another backend than the build's.
// "Content shown": the screen's root item is visible, the navigator has finished its transition, and
// nothing visible is still waiting (no Shimmer or Spinner, no loader or image still loading).

#include "resident_memory.h"

#include "app_delegate.h"
#include "core/backend/backend_client.h"
#include "core/providers/auth_providers.h"
#include "core/router/app_router.h"
#include "main.h"
#include "main_window.h"
#include "support/counting_transport.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>

using namespace std::chrono_literals;
using kavri::test::CountingTransport;

namespace {

enum class Session { signedOut, signedIn };

struct Screen
{
    const char *name;
    const char *location;
    Session session;
    const char *objectName; // the screen's root item
};

// One line per screen.
const Screen screens[] = {
    {"sign-in", "/login", Session::signedOut, "simpleLoginScreen"},
    {"scaffold, home tab", "/home", Session::signedIn, "mainScaffold"},
    {"seller analytics", "/analytics", Session::signedIn, "sellerAnalyticsScreen"},
    {"ads dashboard", "/ads", Session::signedIn, "adsDashboardScreen"},
    {"create ad campaign", "/create/ad", Session::signedIn, "createAdScreen"},
};

// Open to both signed-in and signed-out visitors, and asks the backend nothing.
const QString neutralLocation = QStringLiteral("/terms");

struct Options
{
    bool verbose = false;
    QString email = QStringLiteral("david@kavri.local");
    QString password = QStringLiteral("david-demo-2026");
};

kavri::host::MainWindow *window = nullptr;
std::shared_ptr<CountingTransport> counter;
int failures = 0;

QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (item == nullptr || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// A visible placeholder, or a part whose content has not arrived yet.
bool waiting(QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    // A QML file's type is named "<File>_QMLTYPE_<n>"; views built on these count too.
    for (const QMetaObject *type = item->metaObject(); type != nullptr; type = type->superClass()) {
        const QByteArray name = type->className();
        if (name.startsWith("Shimmer_QMLTYPE") || name.startsWith("Spinner_QMLTYPE"))
            return true;
    }
    // Loader.Loading and Image.Loading are both 2.
    if ((item->inherits("QQuickLoader") || item->inherits("QQuickImageBase")) && item->property("status").toInt() == 2)
        return true;
    for (QQuickItem *child : item->childItems()) {
        if (waiting(child))
            return true;
    }
    return false;
}

bool contentShown(const char *objectName)
{
    QQuickItem *content = window->contentItem();
    if (findVisible(content, QString::fromLatin1(objectName)) == nullptr)
        return false;
    QQuickItem *navigator = findVisible(content, QStringLiteral("rootNavigator"));
    if (navigator == nullptr || navigator->property("busy").toBool())
        return false;
    return !waiting(content);
}

QCoro::Task<void> settle(std::chrono::milliseconds time)
{
    co_await QCoro::sleepFor(time);
}

// Milliseconds from now until the first frame swapped after the screen's content was complete.
QCoro::Task<std::optional<double>> showAndTime(const QString &location, const char *objectName)
{
    QElapsedTimer clock;
    std::atomic<bool> complete = false;
    std::atomic<qint64> shownNs = -1;
    // Checked before each frame is drawn; the frame drawn after it holds the content.
    const QMetaObject::Connection check = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        if (!complete && contentShown(objectName))
            complete = true;
        window->update();
    });
    const QMetaObject::Connection swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            qint64 none = -1;
            if (complete)
                shownNs.compare_exchange_strong(none, clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    clock.start();
    kavri::router::appRouter().go(location);
    window->update();
    while (shownNs.load() < 0 && clock.elapsed() < 15000)
        co_await settle(2ms);
    QObject::disconnect(check);
    QObject::disconnect(swapped);
    // The render thread may still be inside the slot above; let it finish before the locals go.
    co_await settle(50ms);
    if (shownNs.load() < 0)
        co_return std::nullopt;
    co_return shownNs.load() / 1e6;
}

QCoro::Task<void> measure(const Screen &screen, const char *visit, const Options &options)
{
    kavri::router::appRouter().go(neutralLocation);
    co_await counter->idle(500ms);
    counter->take();

    const std::optional<double> ms = co_await showAndTime(QString::fromLatin1(screen.location), screen.objectName);
    co_await counter->idle(500ms);
    const QStringList sent = counter->take();
    if (!ms) {
        std::printf("%-24s %-6s %12s %9lld %9ld\n", screen.name, visit, "not shown", qlonglong(sent.size()),
                    residentKb());
        ++failures;
    } else {
        std::printf("%-24s %-6s %12.1f %9lld %9ld\n", screen.name, visit, *ms, qlonglong(sent.size()), residentKb());
    }
    if (options.verbose) {
        for (const QString &line : sent)
            std::printf("    %s\n", qPrintable(line));
    }
    std::fflush(stdout);
}

QCoro::Task<void> ensureSession(Session wanted, const Options &options)
{
    auto &container = kavri::app::rootContainer();
    const bool signedIn = kavri::backend::BackendClient::instance().currentSession().has_value();
    if (wanted == Session::signedIn && !signedIn) {
        if (!co_await container.read(kavri::authProvider.notifier).signInWithPassword(options.email, options.password)) {
            std::fprintf(stderr, "could not sign in as %s\n", qPrintable(options.email));
            QCoreApplication::exit(1);
        }
    } else if (wanted == Session::signedOut && signedIn) {
        co_await container.read(kavri::authProvider.notifier).signOut();
    }
    co_await counter->idle(500ms);
    counter->take();
}

QCoro::Task<void> run(Options options)
{
    while (window->engineView()->rootItem()->findChild<QQuickItem *>(QStringLiteral("kavriApp")) == nullptr)
        co_await settle(20ms);
    // The splash screen leads on by itself; measure from where a visitor lands.
    for (int i = 0; i < 500 && kavri::router::appRouter().path() == QLatin1String("/splash"); ++i)
        co_await settle(20ms);
    co_await counter->idle(500ms);
    counter->take();

    std::printf("%-24s %-6s %12s %9s %9s\n", "screen", "visit", "content ms", "requests", "RSS kB");
    for (const Screen &screen : screens) {
        co_await ensureSession(screen.session, options);
        co_await measure(screen, "first", options);
        co_await measure(screen, "again", options);
    }
    QCoreApplication::exit(failures == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KavriBenchScreens"));
    Options options;
    QStringList arguments = QApplication::arguments().mid(1);
    options.verbose = arguments.removeAll(QStringLiteral("-v")) > 0;
    options.email = arguments.value(0, options.email);
    options.password = arguments.value(1, options.password);

    kavri::host::AppDelegate delegate;
    kavri::host::MainWindow mainWindow;
    window = &mainWindow;
    mainWindow.resize(440, 900);

    // The program's client, made here first so it sends through the counter; App's start-up then
    // finds it made. The settings folder is the caller's to choose (a fresh one: no stored session).
    const kavri::backend::BackendConfig build = kavri::backend::BackendConfig::fromBuild();
    const QUrl backendUrl(qEnvironmentVariable("KAVRI_BENCH_BACKEND_URL", build.baseUrl().toString()));
    const kavri::backend::BackendConfig config(backendUrl, build.publishableKey(), build.clientInfo());
    counter = std::make_shared<CountingTransport>(backendUrl);
    kavri::backend::BackendDependencies dependencies =
        kavri::backend::programDependencies(&mainWindow.engineView()->registry());
    dependencies.transport = counter;
    kavri::backend::BackendClient::initialize(config, std::move(dependencies));

    QObject::connect(mainWindow.engineView(), &kavri::engine::EngineView::failed, [](const QString &why) {
        std::fprintf(stderr, "App failed to start: %s\n", qPrintable(why));
        QCoreApplication::exit(1);
    });
    QObject::connect(mainWindow.engineView(), &kavri::engine::EngineView::started, &mainWindow,
                     [options] { run(options); });
    QTimer::singleShot(120000, [] {
        std::fprintf(stderr, "bench_screens timed out\n");
        QCoreApplication::exit(1);
    });
    mainWindow.show();
    return QApplication::exec();
}
