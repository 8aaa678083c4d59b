// Hostile answers: the real program (host window, App, the network transport) against a fake backend on
// a local port that answers every REST request with one of the cases below. For each case, one fresh
// program opens the home feed and a listing page and prints whether it stayed up, its peak resident
// memory, the UI thread's longest pause (a 1 ms timer's longest gap) and the texts the screen shows.
//
//   xvfb-run -a -s "-screen 0 1280x1000x24" build/bin/bench_hostile [--port 57660] [-v] [case ...]
//
// -v prints each request line.
// The program runs as a guest (no sign-in). Each case is two child processes of this program:
// "--serve <case> <port>" (the fake backend) and "--app <case> <port>" (the program).

#include "resident_memory.h"

#include "app_delegate.h"
#include "core/backend/backend_client.h"
#include "features/auth/providers/auth_providers.h"
#include "core/router/app_router.h"
#include "main_window.h"
#include "support/counting_transport.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickItem>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The name does three jobs: it picks cases on the command line, is handed to both child processes,
// and is compared in Exchange::answer(). The other text is only printed in the heading.
struct Case
{
    const char *name;
    const char *what;
};

// A name without a branch of its own in Exchange::answer() gets the plain product answers, which
// is how "ordinary" works. A new case needs a row here and a branch there.
const Case cases[] = {
    {"ordinary", "20 ordinary product rows per list (for comparison)"},
    {"nested", "100,000 nested arrays (200 KB) to every REST request"},
    {"50MB", "one row with a 50 MB description, sent with its Content-Length"},
    {"rows", "10^6 product rows, chunked, no length"},
    {"title", "a 1 MiB single word as the title of the first product of every list and of the listing"},
};

struct Screen
{
    const char *name;
    const char *location;
};

// The listing's id ends in 100000000000, the id productRow(0, ...) makes, so the page is answered
// with the row it asked for.
const Screen screens[] = {
    {"home feed", "/home"},
    {"listing page", "/product/0f8e2a4c-1b7d-4c9e-9a51-100000000000"},
};

// ---- the fake backend ------------------------------------------------------------------------

QByteArray productRow(int i, const QByteArray &title)
{
    const QByteArray n = QByteArray::number(i);
    // Counting up from 100000000000 keeps the last group of the id at twelve digits: row 19 ends
    // in 100000000019, row 999,999 in 100000999999. The title goes in unescaped, so callers must
    // pass text that is valid inside a JSON string.
    return R"({"id":"0f8e2a4c-1b7d-4c9e-9a51-)" + QByteArray::number(100000000000LL + i)
           + R"(","seller_id":"7d1c3b2a-5e6f-4a8b-9c0d-1e2f3a4b5c6d","shop_id":null,"category_id":1,)"
             R"("subcategory_id":null,"title":")"
           + title
           + R"(","description":"Barely used, 21 gears, new tyres.","price":350000.0,"sold_price":null,)"
             R"("currency":"UGX","condition":"Used","negotiable":true,"delivery_available":false,)"
             R"("stock_quantity":3,"location":"Kampala","country":"Uganda","status":"approved",)"
             R"("is_sponsored":false,"is_featured":false,"view_count":)"
           + n
           + R"(,"trending_score":1.5,"ranking_score":2.0,"created_at":"2026-11-02T09:14:05+00:00",)"
             R"("updated_at":"2026-11-03T10:00:00+00:00","product_images":[],)"
             R"("seller":{"first_name":"Amina","last_name":"Nakato","profile_photo":null,)"
             R"("verification_level":2,"rating":4.7,"trust_badge":"gold"}})";
}

// One connection: reads a request, answers it by the case and closes.
class Exchange : public QObject
{
public:
    Exchange(QTcpSocket *socket, QByteArray kind) : m_socket(socket), m_case(std::move(kind))
    {
        // The server owned the socket until now. As a child of the exchange it is deleted together
        // with it, once the connection has closed.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &Exchange::onData);
        // Each time the client has taken some bytes, more() tops the socket's buffer up again.
        // This is what drives the two long answers.
        connect(socket, &QTcpSocket::bytesWritten, this, &Exchange::more);
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

private:
    // A request may arrive in several pieces, so this runs again for each and returns until the
    // head and the announced body are complete.
    void onData()
    {
        m_request += m_socket->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        // Once answered, further bytes on the connection are gathered but start no second answer.
        if (m_answered || end < 0)
            return;
        qsizetype length = 0;
        const QList<QByteArray> lines = m_request.left(end).split('\n');
        for (const QByteArray &line : lines) {
            // Header names are case-insensitive, hence the lower-casing. "content-length:" is 15
            // characters, and trimming also drops the \r that splitting at \n leaves behind.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line's \r\n\r\n. With the head ending at 300 and a 20-byte body, the
        // answer waits for 324 bytes.
        if (m_request.size() < end + 4 + length)
            return;
        m_answered = true;
        // The request line reads "GET /rest/v1/... HTTP/1.1", so the second word is the target.
        // value() gives an empty word when there is none, and that ends in the 404.
        const QList<QByteArray> first = lines.value(0).split(' ');
        const QByteArray target = first.value(1);
        // PostgREST clients send this media type in Accept when they want a single row as an
        // object and not a list.
        const bool object = m_request.left(end).toLower().contains("vnd.pgrst.object+json");
        answer(target, object);
    }

    void send(int status, const QByteArray &body, const QByteArray &type = "application/json")
    {
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type
                        + "\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\nConnection: close\r\n\r\n" + body);
        // Closing waits until what was written has been sent, so the body is not cut short.
        m_socket->disconnectFromHost();
    }

    void answer(const QByteArray &target, bool object)
    {
        if (!target.startsWith("/rest/v1/")) {
            send(404, R"({"message":"not here"})");
            return;
        }
        const bool products = target.startsWith("/rest/v1/products");
        // The three cases from here on come before the look at the table name, so they also answer
        // requests for other tables.
        if (m_case == "nested") {
            send(200, QByteArray(100000, '[') + QByteArray(100000, ']'));
        } else if (m_case == "50MB") {
            // The head and the row's start; the 50 MB description follows as the socket drains.
            const QByteArray start = R"([{"id":"0f8e2a4c-1b7d-4c9e-9a51-100000000000","title":"Bike","description":")";
            m_tail = "\"}]";
            // The filler is whatever the start (76 bytes) and the tail (3 bytes) leave of
            // 50,000,000: 49,999,921 bytes. The sum must match the Content-Length below exactly,
            // or the client would see a short or overlong body.
            m_streamLeft = 50LL * 1000 * 1000 - start.size() - m_tail.size();
            m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                            + QByteArray::number(50LL * 1000 * 1000) + "\r\nConnection: close\r\n\r\n" + start);
            more();
        } else if (m_case == "rows") {
            // The count has to be set before more() runs, which writes nothing while both counters
            // are zero.
            m_rowsLeft = 1000000;
            m_chunked = true;
            m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                            "Connection: close\r\n\r\n");
            writeChunk("[");
            more();
        } else if (!products) {
            send(200, object ? R"({"message":"no rows"})" : "[]", "application/json");
        } else {
            const QByteArray title = m_case == "title" ? QByteArray(1024 * 1024, 'W') : QByteArray("Mountain bike");
            // The same product comes in three shapes: a bare object, a list of one, or a list of
            // 20. The object test is first because such a request may carry an id filter as well.
            if (object) {
                send(200, productRow(0, title));
                return;
            }
            if (target.contains("id=eq.")) { // one listing, read as a list of one
                send(200, "[" + productRow(0, title) + "]");
                return;
            }
            QByteArray list = "[";
            // Only the first row takes the case's title; the other 19 stay ordinary.
            for (int i = 0; i < 20; ++i)
                list += (i ? "," : "") + productRow(i, i == 0 ? title : QByteArray("Mountain bike"));
            send(200, list + "]");
        }
    }

    // Chunk sizes are hexadecimal: "[" goes out as 1, 26 bytes as 1a. The data must not be empty,
    // since a chunk of size 0 ends the body.
    void writeChunk(const QByteArray &data)
    {
        m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
    }

    // Writes on while the client takes it.
    void more()
    {
        // After disconnectFromHost() the buffer still drains and bytesWritten still fires; nothing
        // may be added by then.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        // At most about 1 MiB plus one piece waits in the socket, so this process stays small
        // however long the answer is. When the limit is reached the loop ends, and bytesWritten
        // brings it back.
        while (m_socket->bytesToWrite() < 1024 * 1024 && (m_streamLeft > 0 || m_rowsLeft > 0)) {
            if (m_streamLeft > 0) {
                // Pieces of 256 KiB make 191 writes of the 50 MB description, the last one 192,561
                // bytes.
                const qint64 n = std::min<qint64>(m_streamLeft, 256 * 1024);
                m_socket->write(QByteArray(qsizetype(n), 'a'));
                m_streamLeft -= n;
                if (m_streamLeft == 0) {
                    m_socket->write(m_tail);
                    m_socket->disconnectFromHost();
                }
            } else {
                QByteArray rows;
                // The row number is 1000000 - m_rowsLeft, so it starts at 0. Every row but the
                // very first gets a comma in front, also at the start of a later chunk, so the
                // 5,000 chunks join into one valid array.
                for (int i = 0; i < 200 && m_rowsLeft > 0; ++i, --m_rowsLeft)
                    rows += (m_rowsLeft == 1000000 ? "" : ",") + productRow(1000000 - m_rowsLeft, "Mountain bike");
                writeChunk(rows);
                if (m_rowsLeft == 0) {
                    writeChunk("]");
                    // The zero-sized chunk marks the end of the body; without it the client could
                    // not tell a whole answer from a broken one.
                    m_socket->write("0\r\n\r\n");
                    m_socket->disconnectFromHost();
                }
            }
        }
    }

    QTcpSocket *m_socket;
    QByteArray m_case;
    QByteArray m_request;
    bool m_answered = false;
    // Filler bytes still to write. At most one of this and m_rowsLeft is above zero, as each
    // belongs to a different case.
    qint64 m_streamLeft = 0;
    QByteArray m_tail;
    int m_rowsLeft = 0;
    bool m_chunked = false;
};

int serve(const QByteArray &kind, quint16 port)
{
    QTcpServer server;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        // One signal may stand for several waiting connections, so all are taken. Each exchange
        // deletes itself when its socket disconnects.
        while (QTcpSocket *socket = server.nextPendingConnection())
            new Exchange(socket, kind);
    });
    if (!server.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(stderr, "cannot listen on %u: %s\n", port, qPrintable(server.errorString()));
        return 1;
    }
    // The driver waits for this line before it starts the program. The flush matters because
    // output to a pipe is held back otherwise.
    std::printf("listening\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// ---- the program ------------------------------------------------------------------------------

kavri::host::MainWindow *window = nullptr;
bool verbose = false;
// Shared with the backend client, which sends through it, while runApp() reads from it what is in
// flight and what was sent.
std::shared_ptr<kavri::test::CountingTransport> counter;

// VmHWM is the highest resident size since the process began, so the second screen's figure
// includes the first screen's peak. Gives -1 where the file or the line is missing.
long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The visible texts under `item`, each shortened to 100 characters with its length when longer.
void visibleTexts(QQuickItem *item, QStringList &out, QSet<QString> &seen)
{
    // A hidden or fully transparent item hides its children too, so the whole branch is skipped.
    if (item == nullptr || !item->isVisible() || item->opacity() == 0)
        return;
    // These Qt Quick classes are private, so they are told apart by class name.
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) {
        const QString text = item->property("text").toString().simplified();
        // Texts count as the same when their first 200 characters match, which also keeps a 1 MiB
        // title out of the set.
        if (!text.isEmpty() && !seen.contains(text.left(200))) {
            seen.insert(text.left(200));
            out.append(text.size() > 100 ? QStringLiteral("%1… (%2 chars)").arg(text.left(100)).arg(text.size())
                                         : text);
        }
    }
    for (QQuickItem *child : item->childItems())
        visibleTexts(child, out, seen);
}

// Waits without blocking: the event loop runs on, so the window and the network keep working
// meanwhile.
QCoro::Task<void> settle(std::chrono::milliseconds time)
{
    co_await QCoro::sleepFor(time);
}

// The name is taken by value because the coroutine lives on after the slot that started it has
// returned.
QCoro::Task<void> runApp(QByteArray kind)
{
    // This wait has no limit of its own; the driver's 300 s ends it if the App never appears.
    while (window->engineView()->rootItem()->findChild<QQuickItem *>(QStringLiteral("kavriApp")) == nullptr)
        co_await settle(20ms);
    // At most 500 x 20 ms, so 10 s, for the splash screen to lead on.
    for (int i = 0; i < 500 && kavri::router::appRouter().path() == QLatin1String("/splash"); ++i)
        co_await settle(20ms);
    kavri::guestMode = true;
    kavri::router::appRouter().go(QStringLiteral("/terms"));
    co_await settle(500ms);

    for (const Screen &screen : screens) {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        // The timer lives on the UI thread, so no tick can come while that thread is busy. Ticks
        // at 10 ms and then 260 ms mean a pause of 250 ms.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        ticker.start();
        kavri::router::appRouter().go(QString::fromLatin1(screen.location));
        // The answers in, then what they lead to.
        co_await settle(300ms);
        // Waits up to 60 s more for open requests. If some are still open then, the figures are
        // taken as they stand.
        for (int i = 0; i < 600 && counter->inFlight() > 0; ++i)
            co_await settle(100ms);
        co_await settle(1500ms);
        ticker.stop();
        const qint64 end = clock.nsecsElapsed();
        // A pause that lasted up to the stop had no tick after it, so the last gap is counted
        // here.
        longest = std::max(longest, end - last);

        QStringList texts;
        QSet<QString> seen;
        visibleTexts(window->contentItem(), texts, seen);
        const QStringList sent = counter->take();
        // The clock counts nanoseconds, hence the divisions. The seconds at the end include the
        // 1.8 s of fixed waits above.
        std::printf("%-8s %-13s pause %8.1f ms  RSS %7ld kB  peak %7ld kB  %lld requests  %.1f s\n", kind.constData(),
                    screen.name, longest / 1e6, residentKb(), peakResidentKb(), qlonglong(sent.size()), end / 1e9);
        if (verbose) {
            for (const QString &line : sent)
                std::printf("         sent: %s\n", qPrintable(line.left(160)));
        }
        std::printf("         shows: %s\n", qPrintable(texts.mid(0, 40).join(QStringLiteral(" | "))));
        // Flushed per screen, so that a crash on the next one does not lose this one's figures.
        std::fflush(stdout);
        kavri::router::appRouter().go(QStringLiteral("/terms"));
        co_await settle(300ms);
    }
    // Ends exec() in app() with code 0, which the driver reports as staying up.
    QCoreApplication::exit(0);
}

int app(int argc, char **argv, const QByteArray &kind, quint16 port)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KavriBenchHostile"));
    kavri::host::AppDelegate delegate;
    kavri::host::MainWindow mainWindow(QStringLiteral("App")); // the App this program links, not a second copy
    window = &mainWindow;
    mainWindow.resize(440, 900);

    const kavri::backend::BackendConfig build = kavri::backend::BackendConfig::fromBuild();
    const QUrl backendUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const kavri::backend::BackendConfig config(backendUrl, build.publishableKey(), build.clientInfo());
    counter = std::make_shared<kavri::test::CountingTransport>(backendUrl);
    kavri::backend::BackendDependencies dependencies =
        kavri::backend::programDependencies(&mainWindow.engineView()->registry());
    // Only the transport is replaced; the other dependencies stay those of the real program.
    dependencies.transport = counter;
    kavri::backend::BackendClient::initialize(config, std::move(dependencies));

    QObject::connect(mainWindow.engineView(), &kavri::engine::EngineView::failed, [](const QString &why) {
        std::fprintf(stderr, "App failed to start: %s\n", qPrintable(why));
        QCoreApplication::exit(1);
    });
    // Both signals are connected before the window is shown, so neither outcome of the start can
    // be missed.
    QObject::connect(mainWindow.engineView(), &kavri::engine::EngineView::started, &mainWindow,
                     [kind] { runApp(kind); });
    mainWindow.show();
    return QApplication::exec();
}

// ---- the driver -------------------------------------------------------------------------------

int drive(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    quint16 port = 57660;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--port")); at >= 0) {
        port = quint16(arguments.value(at + 1).toUInt());
        // The option goes together with its value, so that what remains after -v is taken out is a
        // list of case names.
        arguments.remove(at, 2);
    }
    const bool verboseRun = arguments.removeAll(QStringLiteral("-v")) > 0;
    const QString self = QCoreApplication::applicationFilePath();
    int failures = 0;
    for (const Case &c : cases) {
        if (!arguments.isEmpty() && !arguments.contains(QString::fromLatin1(c.name)))
            continue;
        std::printf("\n== %s: %s\n", c.name, c.what);
        // The child prints straight to the same output, so the heading must be out before it
        // starts.
        std::fflush(stdout);
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(self, {QStringLiteral("--serve"), QString::fromLatin1(c.name), QString::number(port)});
        // The first output is the "listening" line. Errors go to the other channel, so a server
        // that could not bind makes this fail instead of looking ready.
        if (!server.waitForReadyRead(10000)) {
            std::printf("   the fake backend did not start\n");
            ++failures;
            continue;
        }
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList programArguments{QStringLiteral("--app"), QString::fromLatin1(c.name), QString::number(port)};
        if (verboseRun)
            programArguments << QStringLiteral("-v");
        program.start(self, programArguments);
        const bool finished = program.waitForFinished(300000);
        if (!finished) {
            program.kill();
            program.waitForFinished();
            std::printf("   stays up: no answer within 300 s (killed)\n");
            ++failures;
        } else if (program.exitStatus() == QProcess::CrashExit) {
            std::printf("   stays up: NO, crashed\n");
            ++failures;
        } else {
            std::printf("   stays up: yes (exit %d)\n", program.exitCode());
            // Adds one for a program that ended by itself but with an error code.
            failures += program.exitCode() != 0;
        }
        std::fflush(stdout);
        server.kill();
        // The next case's server listens on the same port, so this one must be gone first.
        server.waitForFinished();
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The children are recognised before any application object exists, because each role makes
    // its own: the backend needs no window system, the program does.
    if (argc >= 4 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication application(argc, argv);
        return serve(argv[2], quint16(QByteArray(argv[3]).toUInt()));
    }
    if (argc >= 4 && qstrcmp(argv[1], "--app") == 0) {
        // Looked for only in the place where drive() puts it, after the port.
        verbose = argc >= 5 && qstrcmp(argv[4], "-v") == 0;
        return app(argc, argv, argv[2], quint16(QByteArray(argv[3]).toUInt()));
    }
    return drive(argc, argv);
}
