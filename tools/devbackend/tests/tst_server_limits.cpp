// What keeps one request from hurting the others: nesting limits, bounds on Range, requests served
// side by side, and the request log.
#include "support/backend_client.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>

#include <libpq-fe.h>

using namespace kavri::devbackend::test;

namespace {

// Reserves the full length first, so the repeats of up to 20,000 pieces don't reallocate the
// string as it grows.
QString repeat(const QString &s, int n)
{
    QString out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A select with embeds `levels` deep: profiles → products → profiles → …
QString nestedEmbeds(int levels)
{
    // The first embed is products, so the result suits only a request on profiles. For levels = 2
    // it gives "id,products(id,profiles(id))": two openings, the innermost id, then two closings.
    QString open;
    for (int i = 0; i < levels; ++i)
        open += (i % 2 == 0) ? QStringLiteral("id,products(") : QStringLiteral("id,profiles(");
    return open + u"id"_qs + repeat(u")"_qs, levels);
}

} // namespace

// The tests check that a refused or waiting request leaves the server able to answer others, so
// several of them send a second, ordinary request next to the difficult one.
class TestServerLimits : public QObject
{
    Q_OBJECT

    BackendClient m_client;

private slots:
    // Each is refused (a parse error, or 414 where the address alone is too long) with no SQL in
    // the answer, and the server lives on.
    void deepOrWideRequestsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // Two separate limits are at work in these rows. This select is 60,002 characters even
        // before encoding, so the length of the address stops it with 414 and the parser never
        // sees it.
        QTest::newRow("select nested 20,000 levels")
            << (u"/rest/v1/products?select="_qs + enc(repeat(u"a("_qs, 20000) + u"id"_qs + repeat(u")"_qs, 20000))) << 414;
        QTest::newRow("or-tree nested 5,000 levels")
            << (u"/rest/v1/products?or="_qs + enc(u"("_qs + repeat(u"or("_qs, 5000) + u"id.eq.1"_qs + repeat(u")"_qs, 5001)))
            << 414;
        QTest::newRow("embeds nested 1,000 levels") << (u"/rest/v1/profiles?select="_qs + enc(nestedEmbeds(1000))) << 414;
        // At 3,002 characters before encoding this one is short enough to pass the length limit,
        // so the parser itself has to refuse the depth, with 400.
        QTest::newRow("select nested 1,000 levels")
            << (u"/rest/v1/products?select="_qs + enc(repeat(u"a("_qs, 1000) + u"id"_qs + repeat(u")"_qs, 1000))) << 400;
        // The closing brackets number one more than the "or(" pieces, because the outer "(" needs
        // one too.
        QTest::newRow("or-tree nested 500 levels")
            << (u"/rest/v1/products?or="_qs + enc(u"("_qs + repeat(u"or("_qs, 500) + u"id.eq.1"_qs + repeat(u")"_qs, 501)))
            << 400;
        // Nine levels are refused, which puts the deepest accepted nesting at eight.
        QTest::newRow("embeds one level past the limit") << (u"/rest/v1/profiles?select="_qs + enc(nestedEmbeds(9))) << 400;
        QStringList many;
        // The aliases s0 to s32 keep the embeds distinct, so the request is refused for its width
        // and not for a repeated name.
        for (int i = 0; i < 33; ++i)
            many << QStringLiteral("s%1:profiles(id)").arg(i);
        QTest::newRow("33 embeds side by side") << (u"/rest/v1/products?select="_qs + enc(u"id,"_qs + many.join(u','))) << 400;
        // The outer group and 16 "and(" make 17 levels. logicTreeAtTheLimitStillRuns() holds the
        // other side of this border.
        QTest::newRow("logic tree one level past the limit")
            << (u"/rest/v1/products?or="_qs + enc(u"("_qs + repeat(u"and("_qs, 16) + u"id.eq.1"_qs + repeat(u")"_qs, 17)))
            << 400;
    }
    void deepOrWideRequestsRefused()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const auto r = m_client.get(path);
        QVERIFY2(r.status == status, qPrintable(r.describe().left(400)));
        // Only the parser's refusals have a code to check; a 414 comes before any parsing.
        if (status == 400)
            QCOMPARE(r.object().value(u"code").toString(), QStringLiteral("PGRST100"));
        // The comparison is case-sensitive, so the lower-case "select" of the address doesn't trip
        // it if the answer quotes the request.
        QVERIFY2(!r.body.contains("SELECT") && !r.body.contains("_k1"), r.body.left(400).constData());
        const auto alive = m_client.get(QStringLiteral("/rest/v1/categories?select=id&limit=1"));
        QCOMPARE(alive.status, 200);
    }

    // Malformed or oversized requests on the wire get an answer saying so, then the connection
    // closes; nothing reaches a handler.
    void rawRequestLimits_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // Added only to some rows. The rows without it expect their refusal even though the
        // request carries no key.
        const QByteArray key = "apikey: " + BackendClient::publishableKey() + "\r\n";
        QTest::newRow("raw space in the target")
            << QByteArray("GET /rest/v1/categories?select=id name HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
        QTest::newRow("no HTTP version") << QByteArray("GET /rest/v1/categories\r\nHost: x\r\n\r\n") << 400;
        QTest::newRow("target over 8 KiB")
            << ("GET /rest/v1/categories?x=eq." + QByteArray(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n") << 414;
        QTest::newRow("headers over 32 KiB")
            << ("GET /rest/v1/categories HTTP/1.1\r\nHost: x\r\n" + key + "X-Big: " + QByteArray(40000, 'a')
                + "\r\n\r\n")
            << 431;
        // Only one byte of the announced 20,000,000 is sent. The refusal must come from the
        // Content-Length header alone, since a server that waited for the body would never answer.
        QTest::newRow("REST body over 10 MiB")
            << ("POST /rest/v1/categories HTTP/1.1\r\nHost: x\r\n" + key + "Content-Length: 20000000\r\n\r\n{") << 413;
        QTest::newRow("chunked body")
            << ("POST /rest/v1/categories HTTP/1.1\r\nHost: x\r\n" + key + "Transfer-Encoding: chunked\r\n\r\n1\r\n{\r\n")
            << 411;
        // Both requests go out in a single write. The first is valid and gets its own answer, so
        // the limit is shown to hold for later requests on a connection as well.
        QTest::newRow("second request on a kept connection too long")
            << ("GET /rest/v1/categories?select=id&limit=1 HTTP/1.1\r\nHost: x\r\n" + key + "\r\nGET /rest/v1/categories?x="
                + QByteArray(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n")
            << 414;
    }
    void rawRequestLimits()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // A plain socket sends the bytes exactly as written, whereas an HTTP client would build a
        // well-formed request of its own.
        QTcpSocket socket;
        const QUrl base(m_client.baseUrl());
        socket.connectToHost(base.host(), quint16(base.port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
        QByteArray answer;
        QElapsedTimer timer;
        timer.start();
        // Reads until the server closes the connection, in steps of at most 200 ms, and gives up
        // after about 10 seconds so that an open connection becomes a failure and not a hang.
        while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
            socket.waitForReadyRead(200);
            answer += socket.readAll();
        }
        // Picks up bytes that arrived together with the close, after the last read in the loop.
        answer += socket.readAll();
        QVERIFY2(socket.state() != QAbstractSocket::ConnectedState, "the connection stays open");
        // The last answer on the connection is the refusal.
        const auto at = answer.lastIndexOf("HTTP/1.1 ");
        QVERIFY2(at >= 0, answer.left(300).constData());
        // "HTTP/1.1 " is nine characters long, so the three characters after it are the status:
        // "HTTP/1.1 414" gives 414.
        QCOMPARE(answer.mid(at + 9, 3).toInt(), status);
        QVERIFY(answer.contains("Connection: close"));
    }

    void logicTreeAtTheLimitStillRuns()
    {
        // The outer group and 15 "and(" make 16 levels, the deepest that is accepted.
        const auto logic = m_client.get(u"/rest/v1/products?select=id&or="_qs
                                        + enc(u"("_qs + repeat(u"and("_qs, 15) + u"id.eq.x"_qs + repeat(u")"_qs, 16)));
        QVERIFY2(logic.status == 200, qPrintable(logic.describe().left(400)));
    }

    void rangeBounds_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        // Twenty digits don't fit into a signed 64-bit number, whose largest value is
        // 9223372036854775807.
        QTest::newRow("last beyond 64 bits") << QByteArray("0-99999999999999999999") << 416;
        QTest::newRow("first beyond 64 bits") << QByteArray("99999999999999999999-") << 416;
        // The largest value is itself valid, but a row count worked out as last - first + 1 would
        // be one too big for 64 bits. The range must still mean all rows.
        QTest::newRow("last at the 64-bit top: everything") << QByteArray("0-9223372036854775807") << 200;
    }
    void rangeBounds()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        const auto r = m_client.get(QStringLiteral("/rest/v1/categories?select=id&order=id"), {{"Range", range}});
        QVERIFY2(r.status == status, qPrintable(r.describe().left(400)));
        if (status == 416) {
            QCOMPARE(r.object().value(u"code"_qs).toString(), QStringLiteral("PGRST103"));
        } else {
            const auto all = m_client.get(QStringLiteral("/rest/v1/categories?select=id&order=id"));
            // With an empty table the comparisons below would prove nothing, and the expected
            // header would end in -1.
            QVERIFY(!all.array().isEmpty());
            QCOMPARE(r.array(), all.array());
            QCOMPARE(r.header("Content-Range"), "0-" + QByteArray::number(all.array().size() - 1) + "/*");
        }
    }

    // A read that waits on a lock in the database holds up nothing else: a second read is answered
    // while the first still waits.
    void slowRequestDoesNotBlockOthers()
    {
        // A database connection of the test's own, outside the server, so that the test decides
        // when the lock is taken and released.
        PGconn *db = PQconnectdb(qgetenv("KAVRI_TEST_DB_CONNINFO").constData());
        QVERIFY2(PQstatus(db) == CONNECTION_OK, PQerrorMessage(db));
        auto exec = [db](const char *sql) {
            PGresult *res = PQexec(db, sql);
            const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
            PQclear(res);
            return ok;
        };
        QVERIFY(exec("begin"));
        // Access exclusive is the one lock mode that conflicts with a plain select. The lock lasts
        // until the transaction ends, and categories stays free for the quick read.
        QVERIFY(exec("lock table public.market_reports in access exclusive mode"));

        QNetworkAccessManager net;
        // Returns while the request is still running, so that two can be under way at once.
        auto get = [&](const QString &path) {
            QNetworkRequest request(QUrl(m_client.baseUrl() + path));
            request.setRawHeader("apikey", BackendClient::publishableKey());
            return net.get(request);
        };
        QNetworkReply *slow = get(QStringLiteral("/rest/v1/market_reports?select=id&limit=1"));
        // The wait also runs the event loop, without which the slow request would not even be
        // sent.
        QTest::qWait(200);  // the slow read reaches the lock
        QNetworkReply *fast = get(QStringLiteral("/rest/v1/categories?select=id&limit=1"));
        QSignalSpy fastDone(fast, &QNetworkReply::finished);
        const bool fastAnswered = fastDone.wait(10000);
        // Has to be noted before the rollback, which frees the lock and lets the slow read finish.
        const bool slowStillWaiting = !slow->isFinished();
        // Comes before the checks on the replies, because a failed check leaves the function at
        // once and would leave the table locked.
        QVERIFY(exec("rollback"));
        PQfinish(db);
        QVERIFY2(fastAnswered, "the quick read waited for the slow one");
        QCOMPARE(fast->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(slowStillWaiting);
        QSignalSpy slowDone(slow, &QNetworkReply::finished);
        // A reply that had already finished would not emit the signal again, so its state is
        // tested before waiting.
        QVERIFY(slow->isFinished() || slowDone.wait(10000));
        QCOMPARE(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        delete slow;
        delete fast;
    }

    void eachRequestLoggedWithItsAddressStatusAndTime()
    {
        // A random marker in the address lets the test find its own lines in a log that other
        // requests also write to. No category has this name, so the neq filter excludes nothing.
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString path = u"/rest/v1/categories?select=id&name=neq."_qs + marker;
        QCOMPARE(m_client.get(path).status, 200);
        QCOMPARE(m_client.get(u"/rest/v1/no_such_table?x=eq."_qs + marker).status, 404);
        // The log line may appear slightly later than the answer, so it is polled for up to 5
        // seconds. Once the later request's line is there, the earlier one is looked up without
        // waiting.
        QTRY_VERIFY_WITH_TIMEOUT(serverLog().contains(marker + u" 404"_qs), 5000);
        // The path is escaped because "?" and "." have a meaning in a pattern. The multiline
        // option lets ^ and $ match at each log line, so the whole line must have this form,
        // ending for example in " 200 3 ms".
        const QRegularExpression ok(u"^GET "_qs + QRegularExpression::escape(path) + u" 200 \\d+ ms$"_qs,
                                    QRegularExpression::MultilineOption);
        QVERIFY2(ok.match(serverLog()).hasMatch(), "no log line with the full address, status and time");
    }
};

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_server_limits.moc"
