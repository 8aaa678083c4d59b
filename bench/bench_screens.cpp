// Screen benchmark: starts the real program (host window, plugins, App) against the local backend,
// opens each screen of the table below and prints, for the first visit and a re-visit, the time from
// navigation to the first frame with the screen ready and with its content shown, the slowest request,
// the requests sent until the network is quiet, and the process's resident memory afterwards.
//
//   scripts/devbackend start                       # demo data
//   xvfb-run -a -s "-screen 0 1280x1000x24" build/bin/bench_screens [-v] [--passes N] [email password]
//
// -v prints each request line. --passes N visits the whole table N times (default 1) and ends with
// the growth of resident memory over the last pass. --only TEXT (repeatable) keeps the screens whose
// name holds TEXT and leaves out the extras after the table. --trace prints, for each timed showing,
// when the navigation returned and each phase of the frames drawn (sync, render, swap), then how many
// cards, pictures, placeholders, icons and texts the window holds. With KAVRI_BENCH_QMLDEBUG set,
// qmlprofiler can record the program (qmlprofiler -o out.qtd build/bin/bench_screens --only settings). KAVRI_BENCH_BACKEND_URL points at another
// backend than the build's. The navigator's transitions are off, so the figures are the screen's own.
// "Ready": the screen's root item is visible and laid out with its content: no Shimmer or Spinner,
// no loader still loading; pictures (NetworkImage, whatever its objectName, and Image) may still be
// on their way.
// "Content shown": ready, and the pictures in place too (no image still loading).
// After the table, the profile tab of a seller with 1,500 listings (an account the bench makes and
// fills the first time) is timed the same way.

#include "resident_memory.h"

#include "app_delegate.h"
#include "core/backend/backend_client.h"
#include "features/auth/providers/auth_providers.h"
#include "core/router/app_router.h"
#include "core/ui/provider_list_model.h"
#include "data/repositories/products_repository.h"
#include "features/listings/providers/post_listing_provider.h"
#include "features/listings/widgets/photo_thumb_image.h"
#include "features/search/providers/search_provider.h"
#include "main.h"
#include "main_window.h"
#include "support/counting_transport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlDebuggingEnabler>
#include <QQmlEngine>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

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
    {"home feed", "/home", Session::signedIn, "homeScreen"},
    {"scaffold, home tab", "/home", Session::signedIn, "mainScaffold"},
    {"seller analytics", "/analytics", Session::signedIn, "sellerAnalyticsScreen"},
    {"ads dashboard", "/ads", Session::signedIn, "adsDashboardScreen"},
    {"create ad campaign", "/create/ad", Session::signedIn, "createAdScreen"},
    {"admin dashboard", "/admin", Session::signedIn, "adminDashboardScreen"},
    {"intelligence dashboard", "/admin/intelligence", Session::signedIn, "intelligenceDashboardScreen"},
    {"search \"phone\"", "/search", Session::signedIn, "searchProductGrid"}, // the query is set in run()
    {"listing page", "/product/a0000000-0000-4000-8000-000000000001", Session::signedIn, "listingTitle"},
    {"business directory", "/businesses", Session::signedIn, "businessCard"},
    {"business page", "/business/d0000000-0000-4000-8000-000000000001", Session::signedIn, "businessName"},
    {"property feed", "/properties", Session::signedIn, "propertyCardTitle"},
    {"property page", "/property/c0000000-0000-4000-8000-000000000001", Session::signedIn, "propertyTitle"},
    {"bookings", "/bookings", Session::signedIn, "bookingTitle"},
    {"service page", "/service/b0000000-0000-4000-8000-000000000001", Session::signedIn, "serviceTitle"},
    {"inbox, chats", "/messages", Session::signedIn, "conversationTile"},
    {"profile tab", "/profile", Session::signedIn, "profileGrid"},
    {"orders & bookings", "/orders", Session::signedIn, "ordersScreen"},
    {"settings", "/settings", Session::signedIn, "settingsHeader"},
    {"seller page", "/seller/00000000-0000-4000-8000-000000000002", Session::signedIn, "sellerListingTile"},
};

// Open to both signed-in and signed-out visitors, and asks the backend nothing.
const QString neutralLocation = QStringLiteral("/terms");

struct Options
{
    bool verbose = false;
    int passes = 1;
    QStringList only;
    QString email = QStringLiteral("david@kavri.local");
    QString password = QStringLiteral("david-demo-2026");
};

kavri::host::MainWindow *window = nullptr;
std::shared_ptr<CountingTransport> counter;
bool trace = false;
int failures = 0;
// Pictures the views fetched since the last take: over the network, and read from the disk cache.
int picturesFetched = 0;
int picturesCached = 0;
QStringList pictureLines;

void countPictures()
{
    QNetworkAccessManager *manager = window->engineView()->qmlEngine()->networkAccessManager();
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, [](QNetworkReply *reply) {
        const bool cached = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        ++(cached ? picturesCached : picturesFetched);
        pictureLines << QStringLiteral("%1 %2 %3").arg(cached ? QStringLiteral("cache") : QStringLiteral("network"))
                            .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                            .arg(reply->url().toString());
    });
}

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

// Whether the item is of the QML file's type `file`, or of a type built on it: a QML file's type is
// named "<File>_QMLTYPE_<n>". Screens give their pictures names of their own, so the type decides.
bool isOfFile(const QQuickItem *item, const char *file)
{
    const QByteArray prefix = QByteArray(file) + "_QMLTYPE";
    for (const QMetaObject *type = item->metaObject(); type != nullptr; type = type->superClass()) {
        if (QByteArray(type->className()).startsWith(prefix))
            return true;
    }
    return false;
}

// A visible placeholder, or a part whose content has not arrived yet; pictures only when `pictures`.
bool waiting(QQuickItem *item, bool pictures = true)
{
    if (!item->isVisible())
        return false;
    if (!pictures && (item->inherits("QQuickImageBase") || isOfFile(item, "NetworkImage")))
        return false;
    if (isOfFile(item, "Shimmer") || isOfFile(item, "Spinner"))
        return true;
    // Loader.Loading and Image.Loading are both 2.
    if ((item->inherits("QQuickLoader") || item->inherits("QQuickImageBase")) && item->property("status").toInt() == 2)
        return true;
    for (QQuickItem *child : item->childItems()) {
        if (waiting(child, pictures))
            return true;
    }
    return false;
}

bool contentShown(const char *objectName, bool pictures)
{
    QQuickItem *content = window->contentItem();
    if (findVisible(content, QString::fromLatin1(objectName)) == nullptr)
        return false;
    QQuickItem *navigator = findVisible(content, QStringLiteral("rootNavigator"));
    if (navigator == nullptr || navigator->property("busy").toBool())
        return false;
    return !waiting(content, pictures);
}

// Pages are pushed and popped at once: the figures measure the screens, not the slide.
void turnTransitionsOff()
{
    QQuickItem *navigator = findVisible(window->contentItem(), QStringLiteral("rootNavigator"));
    if (navigator == nullptr) {
        std::fprintf(stderr, "no navigator to turn the transitions off on\n");
        ++failures;
        return;
    }
    for (const char *name : {"pushEnter", "pushExit", "popEnter", "popExit", "replaceEnter", "replaceExit",
                             "stylePushEnter", "stylePushExit", "stylePopEnter", "stylePopExit", "dialogEnter",
                             "dialogStay", "dialogReveal", "dialogLeave"}) {
        if (!QQmlProperty::write(navigator, QString::fromLatin1(name), QVariant::fromValue<QObject *>(nullptr))) {
            std::fprintf(stderr, "navigator: %s not cleared\n", name);
            ++failures;
        }
    }
}

QCoro::Task<void> settle(std::chrono::milliseconds time)
{
    co_await QCoro::sleepFor(time);
}

struct Shown
{
    std::optional<double> readyMs;
    std::optional<double> contentMs;
};

// Milliseconds from now until the first frame swapped after the screen was ready, and after its
// content was complete with its pictures.
QCoro::Task<Shown> showAndTime(const QString &location, const char *objectName)
{
    QElapsedTimer clock;
    std::atomic<bool> ready = false;
    std::atomic<bool> complete = false;
    std::atomic<qint64> readyNs = -1;
    std::atomic<qint64> shownNs = -1;
    // Checked before each frame is drawn; the frame drawn after it holds the content.
    const QMetaObject::Connection check = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        if (!ready && contentShown(objectName, false))
            ready = true;
        if (ready && !complete && contentShown(objectName, true))
            complete = true;
        window->update();
    });
    const QMetaObject::Connection swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            qint64 none = -1;
            if (ready)
                readyNs.compare_exchange_strong(none, clock.nsecsElapsed());
            none = -1;
            if (complete)
                shownNs.compare_exchange_strong(none, clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    QList<QMetaObject::Connection> traces;
    if (trace) {
        for (auto [signal, name] : {std::pair{&QQuickWindow::beforeSynchronizing, "sync"},
                                    std::pair{&QQuickWindow::afterSynchronizing, "synced"},
                                    std::pair{&QQuickWindow::afterRendering, "rendered"},
                                    std::pair{&QQuickWindow::frameSwapped, "swapped"}})
            traces << QObject::connect(window, signal, window, [&clock, name = name] {
                std::fprintf(stderr, "  %8.1f %s\n", clock.nsecsElapsed() / 1e6, name);
            }, Qt::DirectConnection);
        traces << QObject::connect(window, &QQuickWindow::beforeFrameBegin, window, [&clock] {
            std::fprintf(stderr, "  %8.1f frame\n", clock.nsecsElapsed() / 1e6);
        }, Qt::DirectConnection);
    }
    clock.start();
    kavri::router::appRouter().go(location);
    if (trace)
        std::fprintf(stderr, "  %8.1f go returned\n", clock.nsecsElapsed() / 1e6);
    window->update();
    while (shownNs.load() < 0 && clock.elapsed() < 15000)
        co_await settle(1ms);
    QObject::disconnect(check);
    QObject::disconnect(swapped);
    for (const QMetaObject::Connection &c : traces)
        QObject::disconnect(c);
    if (trace) {
        QMap<QString, int> built;
        std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
            for (const char *file : {"ProductCard", "ProductGridCard", "ServiceCard", "Shimmer", "NetworkImage", "Icon",
                                     "KavriText"})
                if (isOfFile(item, file))
                    ++built[QString::fromLatin1(file)];
            for (QQuickItem *child : item->childItems())
                count(child);
        };
        count(window->contentItem());
        for (auto it = built.cbegin(); it != built.cend(); ++it)
            std::fprintf(stderr, "  held %s: %d\n", qPrintable(it.key()), it.value());
    }
    // The render thread may still be inside the slot above; let it finish before the locals go.
    co_await settle(50ms);
    Shown shown;
    if (readyNs.load() >= 0)
        shown.readyMs = readyNs.load() / 1e6;
    if (shownNs.load() >= 0)
        shown.contentMs = shownNs.load() / 1e6;
    co_return shown;
}

QString figure(std::optional<double> ms)
{
    return ms ? QString::number(*ms, 'f', 1) : QStringLiteral("not shown");
}

QCoro::Task<void> measure(const Screen &screen, const char *visit, const Options &options)
{
    kavri::router::appRouter().go(neutralLocation);
    co_await counter->idle(500ms);
    counter->take();
    picturesFetched = picturesCached = 0;
    pictureLines.clear();

    const Shown shown = co_await showAndTime(QString::fromLatin1(screen.location), screen.objectName);
    co_await counter->idle(500ms);
    const QList<kavri::test::SentRequest> requests = counter->takeRequests();
    QStringList sent;
    qint64 slowest = 0;
    for (const kavri::test::SentRequest &request : requests) {
        sent << counter->line(request);
        slowest = std::max(slowest, request.durationMs);
    }
    if (!shown.contentMs)
        ++failures;
    std::printf("%-32s %-6s %9s %11s %11s %9lld %9ld\n", screen.name, visit, qPrintable(figure(shown.readyMs)),
                qPrintable(figure(shown.contentMs)), requests.isEmpty() ? "-" : qPrintable(QString::number(slowest)),
                qlonglong(requests.size()), residentKb());
    if (picturesFetched + picturesCached > 0)
        std::printf("%-24s %-6s pictures: %d over the network, %d from the disk cache\n", "", visit, picturesFetched,
                    picturesCached);
    if (options.verbose) {
        for (const QString &line : sent)
            std::printf("    %s\n", qPrintable(line));
        for (const QString &line : pictureLines)
            std::printf("    picture: %s\n", qPrintable(line));
    }
    std::fflush(stdout);
}

QCoro::Task<void> ensureSession(Session wanted, const Options &options)
{
    auto &container = kavri::app::rootContainer();
    // Away from the sign-in page first, whose redirect would open the home tab before it is measured.
    kavri::router::appRouter().go(neutralLocation);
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

// The product grid of search and the home feed, 200 cards over the demo listings' pictures, flicked
// from top to bottom and back at a steady speed: frames drawn, the share that took longer than
// 16.7 ms, the longest, the picture requests and the resident memory afterwards.
class BenchProducts : public kavri::ui::KeyedListModel
{
public:
    explicit BenchProducts(const QList<kavri::data::Product> &products)
        : KeyedListModel(kavri::data::Product::staticMetaObject)
    {
        QList<Row> rows;
        for (const kavri::data::Product &product : products)
            rows.append(Row{product.id(), QVariant::fromValue(product)});
        applyRows(std::move(rows));
    }
};

QCoro::Task<void> flickProductGrid()
{
    using kavri::data::Product;
    const kavri::data::ProductsRepository repository(kavri::backend::BackendClient::instance());
    const QList<Product> demo = co_await repository.getTrending(std::nullopt, 30);
    if (demo.isEmpty()) {
        std::fprintf(stderr, "grid flick: no demo listings\n");
        ++failures;
        co_return;
    }
    QList<Product> cards;
    for (int i = 0; i < 200; ++i) {
        const Product &from = demo.at(i % demo.size());
        Product::Fields f;
        f.id = QStringLiteral("bench-%1").arg(i);
        f.sellerId = from.sellerId();
        f.title = from.title();
        f.price = from.price();
        f.currency = from.currency();
        f.location = from.location();
        f.images = from.images();
        f.isSponsored = from.isSponsored();
        f.createdAt = from.createdAt();
        cards.append(Product(f));
    }
    BenchProducts model(cards);
    kavri::router::appRouter().go(neutralLocation);
    co_await counter->idle(500ms);
    counter->take();
    picturesFetched = picturesCached = 0;

    QQmlComponent component(window->engineView()->qmlEngine(),
                            QUrl(QStringLiteral("qrc:/qt/qml/Kavri/features/listings/widgets/ProductGrid.qml")));
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{"model", QVariant::fromValue(&model)}}));
    auto *grid = qobject_cast<QQuickItem *>(made.get());
    if (grid == nullptr) {
        std::fprintf(stderr, "grid flick: %s\n", qPrintable(component.errorString()));
        ++failures;
        co_return;
    }
    // The grid alone in the window: the program's pages under it are hidden meanwhile.
    QList<QQuickItem *> hidden;
    for (QQuickItem *item : window->contentItem()->childItems()) {
        if (item->isVisible()) {
            item->setVisible(false);
            hidden.append(item);
        }
    }
    grid->setParentItem(window->contentItem());
    grid->setSize(window->contentItem()->size());
    // The first screenful's pictures in place before the flick starts.
    for (int i = 0; i < 500 && waiting(grid); ++i)
        co_await settle(20ms);

    std::mutex lock;
    std::vector<qint64> swaps;
    QElapsedTimer clock;
    clock.start();
    const QMetaObject::Connection swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const std::lock_guard<std::mutex> guard(lock);
            swaps.push_back(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    const QMetaObject::Connection redraw =
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [] { window->update(); });
    const qreal end = grid->property("contentHeight").toReal() - grid->height();
    for (const auto &[from, to] : {std::pair{0.0, end}, std::pair{end, 0.0}}) {
        QPropertyAnimation flick(grid, "contentY");
        flick.setStartValue(from);
        flick.setEndValue(to);
        flick.setDuration(6000);
        flick.start();
        while (flick.state() == QAbstractAnimation::Running)
            co_await settle(10ms);
    }
    QObject::disconnect(swapped);
    QObject::disconnect(redraw);
    co_await settle(50ms);
    made.reset();
    for (QQuickItem *item : hidden)
        item->setVisible(true);
    co_await counter->idle(500ms);
    const QStringList sent = counter->take();

    std::vector<double> frameMs;
    {
        const std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 1; i < swaps.size(); ++i)
            frameMs.push_back((swaps[i] - swaps[i - 1]) / 1e6);
    }
    const auto slow = std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms > 16.7; });
    const double worst = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
    std::printf("\ngrid of 200 cards flicked down and up (12 s): %zu frames, %.1f%% over 16.7 ms, longest %.1f ms,"
                " %lld requests, pictures %d over the network and %d from the disk cache, RSS %ld kB\n",
                frameMs.size(), frameMs.empty() ? 0.0 : 100.0 * double(slow) / double(frameMs.size()), worst,
                qlonglong(sent.size()), picturesFetched, picturesCached, residentKb());
    std::fflush(stdout);
}

// Five 12-megapixel JPEGs (4000 x 3000, a gradient with detail, a few MB each) as the picker hands
// them over: path, name and bytes.
QList<kavri::platform::PickedFile> twelveMegapixelPhotos(const QString &folder)
{
    QList<kavri::platform::PickedFile> files;
    for (int n = 0; n < 5; ++n) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x / 16 + n * 40) & 0xff, (y / 12) & 0xff, ((x ^ y) + n * 50) & 0xff);
        }
        const QString path = QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(n + 1));
        image.save(path, "JPG", 90);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.append(kavri::platform::PickedFile{path, QFileInfo(path).fileName(), file.readAll()});
    }
    return files;
}

void collectThumbs(QQuickItem *item, QList<kavri::listings::PhotoThumbImage *> &out)
{
    if (auto *thumb = qobject_cast<kavri::listings::PhotoThumbImage *>(item))
        out.append(thumb);
    for (QQuickItem *child : item->childItems())
        collectThumbs(child, out);
}

// The posting form given five 12-megapixel photos at once, as after a pick: the time until all five
// thumbnails show, the UI thread's longest pause meanwhile (a 1 ms timer's longest gap) and the
// resident memory afterwards.
QCoro::Task<void> postFormThumbnails(QList<kavri::platform::PickedFile> photos)
{
    auto &form = kavri::app::rootContainer().read(kavri::listings::postListingProvider.notifier);
    form.reset();
    if (!(co_await showAndTime(QStringLiteral("/create/product"), "postListingScreen")).contentMs) {
        std::fprintf(stderr, "post form: not shown\n");
        ++failures;
        co_return;
    }
    const long before = residentKb();
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    for (const kavri::platform::PickedFile &photo : photos)
        form.addImage(photo);
    const qint64 added = clock.nsecsElapsed();
    longest = std::max(longest, added - last);
    last = added;
    QList<kavri::listings::PhotoThumbImage *> thumbs;
    bool ready = false;
    while (!ready && clock.elapsed() < 15000) {
        co_await settle(2ms);
        thumbs.clear();
        collectThumbs(window->contentItem(), thumbs);
        ready = thumbs.size() == 5
                && std::all_of(thumbs.cbegin(), thumbs.cend(), [](const auto *t) { return t->ready(); });
    }
    const double shownMs = clock.nsecsElapsed() / 1e6;
    ticker.stop();
    if (!ready) {
        std::fprintf(stderr, "post form: the thumbnails did not show\n");
        ++failures;
    }
    std::printf("\npost form, five 12-megapixel photos: thumbnails shown after %.1f ms, UI thread's longest pause "
                "%.1f ms (adding the five: %.1f ms), RSS %ld kB (%ld kB before)\n",
                shownMs, longest / 1e6, added / 1e6, residentKb(), before);
    std::fflush(stdout);
    form.reset();
    kavri::router::appRouter().go(neutralLocation);
    co_await settle(200ms);
}

// An account of the bench's own with `wanted` listings, made and filled the first time; signed in
// when this returns true.
QCoro::Task<bool> signInAsLister(int wanted)
{
    const QString email = QStringLiteral("bench-lister@kavri.local");
    const QString password = QStringLiteral("bench-lister-2026");
    auto &auth = kavri::app::rootContainer().read(kavri::authProvider.notifier);
    kavri::router::appRouter().go(neutralLocation);
    auto &client = kavri::backend::BackendClient::instance();
    if (client.currentSession())
        co_await auth.signOut();
    if (!co_await auth.signInWithPassword(email, password) && !co_await auth.signUpWithPassword(email, password))
        co_return false;
    const auto session = client.currentSession();
    if (!session)
        co_return false;
    const QString sellerId = session->user().id();
    try {
        kavri::backend::QueryBuilder count = client.from(QStringLiteral("products"));
        count.select(QStringLiteral("id")).eq(QStringLiteral("seller_id"), sellerId);
        qint64 have = co_await count.count();
        while (have < wanted) {
            kavri::backend::Json rows = kavri::backend::Json::array();
            for (int i = 0; i < 250 && have + i < wanted; ++i) {
                const qint64 n = have + i + 1;
                rows.push_back({{"seller_id", sellerId.toStdString()},
                                {"title", QStringLiteral("Bench listing %1").arg(n).toStdString()},
                                {"description", "A listing the screen benchmark made."},
                                {"price", 1000 + n},
                                {"currency", "UGX"},
                                {"condition", "Used"},
                                {"location", "Kampala"},
                                {"status", "approved"}});
            }
            kavri::backend::QueryBuilder insert = client.from(QStringLiteral("products"));
            insert.insert(rows);
            co_await insert.execute();
            have += qint64(rows.size());
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "could not fill the lister's listings: %s\n", error.what());
        co_return false;
    }
    co_await counter->idle(500ms);
    counter->take();
    co_return true;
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
    countPictures();
    turnTransitionsOff();
    QTemporaryDir photoFolder;
    const QList<kavri::platform::PickedFile> photos =
        options.only.isEmpty() ? twelveMegapixelPhotos(photoFolder.path()) : QList<kavri::platform::PickedFile>{};

    // The search tab opens on the results of the query kept from before.
    kavri::app::rootContainer().read(kavri::search::searchQueryProvider.notifier).setState(QStringLiteral("phone"));
    std::printf("%-32s %-6s %9s %11s %11s %9s %9s\n", "screen", "visit", "ready ms", "content ms", "slowest ms",
                "requests", "RSS kB");
    QList<long> afterPass;
    for (int pass = 1; pass <= options.passes; ++pass) {
        if (options.passes > 1)
            std::printf("pass %d\n", pass);
        for (const Screen &screen : screens) {
            const QString name = QString::fromUtf8(screen.name);
            if (!options.only.isEmpty()
                && std::none_of(options.only.cbegin(), options.only.cend(),
                                [&](const QString &part) { return name.contains(part, Qt::CaseInsensitive); }))
                continue;
            co_await ensureSession(screen.session, options);
            co_await measure(screen, "first", options);
            co_await measure(screen, "again", options);
        }
        kavri::router::appRouter().go(neutralLocation);
        co_await counter->idle(500ms);
        counter->take();
        afterPass << residentKb();
        std::printf("RSS after pass %d: %ld kB (%s)\n", pass, afterPass.last(), qPrintable(residentParts()));
        std::fflush(stdout);
    }

    constexpr int listerListings = 1500;
    if (!options.only.isEmpty()) {
        // A subset of the table: the extras below are left out.
    } else if (co_await signInAsLister(listerListings)) {
        const Screen lister{"profile tab, 1,500 own listings", "/profile", Session::signedIn, "profileGrid"};
        co_await measure(lister, "first", options);
        co_await measure(lister, "again", options);
        kavri::router::appRouter().go(neutralLocation);
        co_await kavri::app::rootContainer().read(kavri::authProvider.notifier).signOut();
    } else {
        std::fprintf(stderr, "could not sign in as the bench's lister\n");
        ++failures;
    }
    if (options.only.isEmpty()) {
        co_await ensureSession(Session::signedIn, options);
        co_await flickProductGrid();
        co_await postFormThumbnails(photos);
    }
    if (afterPass.size() >= 2) {
        const int last = int(afterPass.size());
        std::printf("memory growth pass %d to %d: %ld kB\n", last - 1, last, afterPass.at(last - 1) - afterPass.at(last - 2));
    }
    QCoreApplication::exit(failures == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("KAVRI_BENCH_QMLDEBUG"))
        QQmlDebuggingEnabler::enableDebugging(true);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KavriBenchScreens"));
    Options options;
    QStringList arguments = QApplication::arguments().mid(1);
    options.verbose = arguments.removeAll(QStringLiteral("-v")) > 0;
    trace = arguments.removeAll(QStringLiteral("--trace")) > 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--passes")); at >= 0 && at + 1 < arguments.size()) {
        options.passes = std::max(1, arguments.at(at + 1).toInt());
        arguments.remove(at, 2);
    }
    for (qsizetype at = arguments.indexOf(QStringLiteral("--only")); at >= 0 && at + 1 < arguments.size();
         at = arguments.indexOf(QStringLiteral("--only"))) {
        options.only << arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    options.email = arguments.value(0, options.email);
    options.password = arguments.value(1, options.password);

    kavri::host::AppDelegate delegate;
    // App as this program links it, not a second copy.
    kavri::host::MainWindow mainWindow(QStringLiteral("App"));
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
    QTimer::singleShot(120000 * options.passes + 120000, [] {
        std::fprintf(stderr, "bench_screens timed out\n");
        QCoreApplication::exit(1);
    });
    mainWindow.show();
    return QApplication::exec();
}
