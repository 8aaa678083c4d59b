// The requests screens send, counted on their way to the local backend: what the counting transport
// records and how it writes them, then the sign-in page and the tab shell.

#include "core/backend/backend_client.h"
#include "support/counting_transport.h"
#include "support/fake_transport.h"
#include "support/local_app_fixture.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <chrono>

using namespace kavri;
using namespace std::chrono_literals;
using kavri::test::CountingTransport;
using kavri::test::LocalAppFixture;

namespace {

const QString BrianId = QStringLiteral("00000000-0000-4000-8000-000000000003");

// Answers every request after a fixed time, so a test can catch it in flight.
class SlowTransport : public backend::Transport
{
public:
    explicit SlowTransport(std::chrono::milliseconds delay) : m_delay(delay) {}
    QCoro::Task<backend::HttpResponse> send(backend::HttpRequest) override
    {
        co_await QCoro::sleepFor(m_delay);
        co_return backend::HttpResponse{200, {}, "[]"};
    }

private:
    std::chrono::milliseconds m_delay;
};

backend::HttpRequest request(const QByteArray &method, const QString &url)
{
    backend::HttpRequest r;
    r.method = method;
    r.url = QUrl(url, QUrl::StrictMode);
    return r;
}

// Starts a send and lets it run on by itself.
void fire(backend::Transport &transport, backend::HttpRequest r)
{
    [](backend::Transport &t, backend::HttpRequest sent) -> QCoro::Task<void> {
        try {
            co_await t.send(std::move(sent));
        } catch (const backend::TransportError &) {
            // A failed send is still a request sent; the test reads it from the counter.
        }
    }(transport, std::move(r));
}

} // namespace

class TestScreenRequestsE2e : public QObject
{
    Q_OBJECT
private slots:
    void init() { guestMode = false; }

    void linesReadLikeTheRequestLists_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("line");
        const QString local = QStringLiteral("http://127.0.0.1:54321");
        QTest::newRow("table read, query decoded in the order sent")
            << local << QByteArray("GET")
            << "http://127.0.0.1:54321/rest/v1/products?select=%2A%2Cseller%3Aprofiles%28first_name%29"
               "&status=eq.approved&order=created_at.desc.nullslast&limit=20"
            << "GET products?select=*,seller:profiles(first_name)&status=eq.approved"
               "&order=created_at.desc.nullslast&limit=20";
        QTest::newRow("remote procedure") << local << QByteArray("POST")
                                          << "http://127.0.0.1:54321/rest/v1/rpc/increment_product_views"
                                          << "POST rpc/increment_product_views";
        QTest::newRow("auth keeps its service path")
            << local << QByteArray("POST") << "http://127.0.0.1:54321/auth/v1/token?grant_type=password"
            << "POST auth/v1/token?grant_type=password";
        QTest::newRow("base with a path of its own, object name decoded")
            << "https://example.com/kavri/" << QByteArray("PUT")
            << "https://example.com/kavri/storage/v1/object/avatars/u1/a%20b.png"
            << "PUT storage/v1/object/avatars/u1/a b.png";
        QTest::newRow("the key is left off") << local << QByteArray("GET")
                                             << "http://127.0.0.1:54321/rest/v1/categories?apikey=k1&select=*"
                                             << "GET categories?select=*";
        QTest::newRow("a key inside a value is the value's text")
            << local << QByteArray("GET")
            << "http://127.0.0.1:54321/rest/v1/products?title=ilike.%2Ax%26apikey%3Dy%2A"
            << "GET products?title=ilike.*x&apikey=y*";
        QTest::newRow("another port is another server")
            << local << QByteArray("GET") << "http://127.0.0.1:8080/rest/v1/products?limit=1"
            << "GET http://127.0.0.1:8080/rest/v1/products?limit=1";
        QTest::newRow("another host, written whole")
            << local << QByteArray("GET") << "https://picsum.photos/seed/p1/400/300?blur=1"
            << "GET https://picsum.photos/seed/p1/400/300?blur=1";
    }

    void linesReadLikeTheRequestLists()
    {
        QFETCH(QString, base);
        QFETCH(QByteArray, method);
        QFETCH(QString, url);
        QFETCH(QString, line);
        QCOMPARE(CountingTransport::requestLine(method, QUrl(url, QUrl::StrictMode), QUrl(base)), line);
    }

    void countsEveryRequestInTheOrderSent()
    {
        auto fake = std::make_shared<test::FakeTransport>();
        fake->respond({200, {}, "[]"});
        fake->respond({404, {}, "{}"});
        fake->failNext();
        CountingTransport counter(QUrl(QStringLiteral("http://127.0.0.1:54321")), fake);
        fire(counter, request("GET", QStringLiteral("http://127.0.0.1:54321/rest/v1/a?select=*")));
        fire(counter, request("PATCH", QStringLiteral("http://127.0.0.1:54321/rest/v1/b?id=eq.1")));
        fire(counter, request("POST", QStringLiteral("http://127.0.0.1:54321/rest/v1/rpc/c")));
        QCOMPARE(counter.inFlight(), 3);

        QVERIFY(counter.waitIdle(50ms));
        QCOMPARE(counter.inFlight(), 0);
        const QList<test::SentRequest> sent = counter.requests();
        QCOMPARE(sent.size(), 3);
        // Answered, refused, and no answer at all: each one counted once.
        QCOMPARE(sent[0].status, 200);
        QCOMPARE(sent[1].status, 404);
        QCOMPARE(sent[2].status, 0);
        for (const test::SentRequest &one : sent)
            QVERIFY(one.durationMs >= 0);
        QCOMPARE(counter.take(), QStringList({"GET a?select=*", "PATCH b?id=eq.1", "POST rpc/c"}));
        QCOMPARE(counter.count(), 0);
        QCOMPARE(counter.take(), QStringList());
        QCOMPARE(counter.total(), 3);
    }

    void idleWaitsForLateAndSlowRequests()
    {
        CountingTransport counter(QUrl(QStringLiteral("http://127.0.0.1:54321")),
                                  std::make_shared<SlowTransport>(400ms));
        const auto lateRequest = [&counter] {
            fire(counter, request("GET", QStringLiteral("http://127.0.0.1:54321/rest/v1/late")));
        };

        // A request that starts a little after the wait began is waited for.
        QTimer::singleShot(100, lateRequest);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(counter.waitIdle(300ms, 5s));
        // Coarse timers may fire a few per cent early; without the late request this returns at 300.
        QVERIFY2(clock.elapsed() >= 750, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(counter.take(), QStringList({"GET late"}));

        // One still in flight when time runs out: not idle.
        lateRequest();
        QVERIFY(!counter.waitIdle(50ms, 200ms));
        QCOMPARE(counter.inFlight(), 1);
        QVERIFY(test::runTask(counter.idle(50ms, 5s)));
        QCOMPARE(counter.inFlight(), 0);
        QCOMPARE(counter.take(), QStringList({"GET late"}));
    }

    void signInPageSendsNothingUntilTheUserSignsIn()
    {
        LocalAppFixture f;
        // Starting the client without a stored session asks the backend nothing.
        QVERIFY(f.counter->waitIdle());
        QCOMPARE(f.counter->take(), QStringList());

        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("simpleLoginScreen")));
        QVERIFY(f.counter->waitIdle());
        QCOMPARE(f.counter->take(), QStringList());

        QVERIFY(f.view.type(QStringLiteral("emailField"), QStringLiteral("brian@kavri.local")));
        QVERIFY(f.view.type(QStringLiteral("passwordField"), QStringLiteral("brian-demo-2026")));
        QVERIFY(f.view.click(QStringLiteral("submitButton")));
        QTRY_COMPARE(f.currentUserId(), BrianId);
        QTRY_VERIFY(f.view.find(QStringLiteral("mainScaffold")));
        QVERIFY(f.counter->waitIdle());
        // The password grant, then the profile row made sure of; meanwhile the shell's unread badge
        // counts once and then follows the messages table (its snapshot after the join), and the home
        // tab under it asks for its feed (its own test lists those).
        QStringList sent = f.counter->take();
        QCOMPARE(sent.value(0), QStringLiteral("POST auth/v1/token?grant_type=password"));
        sent = sent.filter(QRegularExpression(QStringLiteral("^[A-Z]+ (auth/|profiles|messages)")));
        sent.sort();
        QCOMPARE(sent, QStringList({QStringLiteral("GET messages?select=*"),
                                    QStringLiteral("GET messages?select=id&sender_id=neq.") + BrianId
                                        + QStringLiteral("&status=neq.read"),
                                    QStringLiteral("POST auth/v1/token?grant_type=password"),
                                    QStringLiteral("POST profiles?on_conflict=id")}));
    }

    void scaffoldLoadsAndRevisitsWithoutRequests()
    {
        LocalAppFixture f;
        QVERIFY(test::runTask(f.container.read(authProvider.notifier)
                                  .signInWithPassword(QStringLiteral("brian@kavri.local"),
                                                      QStringLiteral("brian-demo-2026"))));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        // The home tab asks for its feed (its own test lists the requests) and the banner has no
        // source yet; the unread badge counts once and follows the messages table.
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("mainScaffold")));
        QVERIFY(f.counter->waitIdle());
        const QStringList shell = f.counter->take();
        QVERIFY(shell.contains(QStringLiteral("GET messages?select=id&sender_id=neq.") + BrianId
                               + QStringLiteral("&status=neq.read")));
        QVERIFY(shell.contains(QStringLiteral("GET messages?select=*")));

        // Another tab and back, then a page above the shell and back.
        for (const char *away : {"/search", "/terms"}) {
            f.router.go(QString::fromLatin1(away));
            QTRY_COMPARE(f.router.location(), QString::fromLatin1(away));
            f.router.go(QStringLiteral("/home"));
            QTRY_VERIFY(f.view.find(QStringLiteral("mainScaffold")));
            QVERIFY(f.counter->waitIdle());
            // The feed and the hearts' states are kept: nothing is sent.
            QCOMPARE(f.counter->take(), QStringList());
        }
    }
};

QTEST_MAIN(TestScreenRequestsE2e)
#include "tst_screen_requests_e2e.moc"
