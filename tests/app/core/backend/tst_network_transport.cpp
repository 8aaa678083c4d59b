// The real transport against a small HTTP server on loopback.

#include "core/backend/network_transport.h"
#include "support/async.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kavri::backend;
using kavri::test::runTask;

namespace {
// One request as the server read it off the wire, so tests can check what was really sent.
struct Received
{
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Names are compared without regard to case and the first match wins. A missing header gives
    // an empty array, the same as an empty one.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
};

// Answers every request with the scripted status, headers and body and records what it received.
class MiniHttpServer : public QObject
{
public:
    // Port 0 lets the system choose a free port, so tests do not collide. Listening can fail for a
    // given address or port; the constructor does not report that, so callers that pass one should
    // ask isListening().
    explicit MiniHttpServer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
        m_server.listen(address, port);
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // Uses the address and port actually bound, so it makes sense only while the server listens.
    // The path has to start with a slash.
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://%1:%2%3").arg(m_server.serverAddress().toString()).arg(port()).arg(path));
    }

    // These fields are read when an answer is written, so a test may fill them after construction
    // but before it sends. The keys of redirects are whole targets, query included.
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> answerHeaders;
    QByteArray answerBody;
    // Request targets answered with a 307 to the given location instead.
    QHash<QByteArray, QByteArray> redirects;
    QList<Received> received;

private:
    // Runs for each piece of data that arrives, and answers only once the header block and the
    // announced body are complete.
    void onData(QTcpSocket *socket)
    {
        // A request may arrive in several pieces, so each socket has its own buffer. The reference
        // holds only as long as nothing is inserted into the hash.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting at the line feed leaves a carriage return at the end of each line; the
        // trimming below removes it.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Received r;
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            r.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 is the blank line's own bytes: with the header ending at 100 and a length of 13,
        // 117 bytes are needed. When fewer are there, the buffer is kept and the headers are read
        // afresh with the next piece.
        if (buffer.size() < end + 4 + length)
            return;
        r.body = buffer.mid(end + 4, length);
        buffer.clear();
        // Recorded before the answer is written, so the request is in the list by the time the
        // client has its response.
        received.append(r);

        QByteArray out;
        if (redirects.contains(r.target)) {
            // A 307 asks the client to repeat the same method and body at the new place, so a
            // followed redirect would carry everything along.
            out = "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + redirects.value(r.target)
                  + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
            for (const auto &[name, value] : answerHeaders)
                out += name + ": " + value + "\r\n";
            // The length is announced for HEAD as well, while the body is left out, as HTTP has
            // it.
            out += "Content-Length: " + QByteArray::number(answerBody.size()) + "\r\nConnection: close\r\n\r\n";
            if (r.method != "HEAD")
                out += answerBody;
        }
        socket->write(out);
        // Closes once the pending bytes are written. Each connection thus serves one request, and
        // a followed redirect arrives on a new one.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Answers every request with `head` (status line and headers) and then a body: `body` as given, or
// `fillerBytes` of filler (in chunks when `chunked`), written only as fast as the client takes it, so
// `written` tells how much the client took before it went away. Without a body to send the connection
// stays open.
class StreamingServer : public QObject
{
public:
    // Serves a single answer in its lifetime: the request text and the answered flag are shared by
    // all connections, so each test row needs a fresh server.
    StreamingServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_request += socket->readAll();
                    // Waits for the end of the headers only and does not look for a request body,
                    // which is enough for GET.
                    if (!m_answered && m_request.contains("\r\n\r\n")) {
                        m_answered = true;
                        socket->write(head + body);
                        // Each time the socket has passed bytes on, more() tops it up; the direct
                        // call after this starts the flow.
                        QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { more(socket); });
                        more(socket);
                    }
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/rest/v1/t").arg(m_server.serverPort())); }

    QByteArray head;
    QByteArray body;
    qint64 fillerBytes = 0;
    bool chunked = false;
    // Counts filler bytes handed to the socket, without the head, the given body or the chunk
    // framing.
    qint64 written = 0;

private:
    void more(QTcpSocket *socket)
    {
        static const QByteArray block(64 * 1024, 'x');
        // At most about 256 KiB wait in the socket at a time. Without this bound the whole filler
        // would be queued at once, and written would say nothing about what the client took.
        while (written < fillerBytes && socket->bytesToWrite() < 4 * block.size()) {
            const QByteArray data = block.left(qsizetype(std::min<qint64>(block.size(), fillerBytes - written)));
            // A chunk is its size in hexadecimal, the data and a line end: a full block of 65536
            // bytes starts with 10000.
            socket->write(chunked ? QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n" : data);
            written += data.size();
        }
        // Ends the answer only when the filler is used up and the socket has drained. With neither
        // filler nor body the condition stays false, which keeps the connection open for the row
        // that sends headers alone.
        if (written >= fillerBytes && (fillerBytes > 0 || !body.isEmpty()) && socket->bytesToWrite() == 0) {
            if (chunked)
                socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QByteArray m_request;
    bool m_answered = false;
};

// The content type is set only along with a body, so requests without one go out with just the
// apikey header added here.
HttpRequest makeRequest(const QByteArray &method, const QUrl &url, const QByteArray &body = {})
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.setHeader("apikey", "k");
    if (!body.isEmpty())
        request.setHeader("Content-Type", "application/json");
    return request;
}
} // namespace

// The servers live on the test's own thread, so they accept and answer only while runTask or a
// wait runs the event loop. A blocking call in a test would stall both ends.
class TestNetworkTransport : public QObject
{
    Q_OBJECT

private slots:
    void sendsEveryMethod_data();
    void sendsEveryMethod();
    void errorStatusIsAnAnswer();
    void answerHeadersAndHead();
    void noAnswerIsTransportError();
    void silentServerTimesOut();
    void redirectToAnotherOriginIsNotFollowed_data();
    void redirectToAnotherOriginIsNotFollowed();
    void redirectWithinTheOriginIsFollowed();
    void answerPastTheLimitIsCutOff_data();
    void answerPastTheLimitIsCutOff();
    void limitOfTheProgram();
};

void TestNetworkTransport::sendsEveryMethod_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("GET") << QByteArray("GET") << QByteArray();
    QTest::newRow("POST") << QByteArray("POST") << QByteArray(R"({"a":5.0})");
    // Bytes that are neither JSON nor printable show that the body is passed on untouched.
    QTest::newRow("PUT") << QByteArray("PUT") << QByteArray("raw bytes \x01\x02");
    QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"({"status":"sold"})");
    QTest::newRow("DELETE without body") << QByteArray("DELETE") << QByteArray();
    QTest::newRow("DELETE with body") << QByteArray("DELETE") << QByteArray(R"({"prefixes":["a/b.png"]})");
}

void TestNetworkTransport::sendsEveryMethod()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    MiniHttpServer server;
    server.answerBody = R"([{"id":1}])";
    NetworkTransport transport;
    // The query is joined on as encoded bytes. %2C and %28 could also be written plainly, so they
    // betray any re-encoding; %26 and %3D would turn into separators if they were decoded.
    const QUrl url = QUrl::fromEncoded(
        server.url("/rest/v1/t").toEncoded() + "?select=*%2Ca%28b%29&name=eq.a%2Cb+c%2B&x=%26%3D");
    const HttpResponse response = runTask(transport.send(makeRequest(method, url, body)));

    QCOMPARE(response.status, 200);
    QCOMPARE(response.body, QByteArray(R"([{"id":1}])"));
    QCOMPARE(server.received.size(), 1);
    const Received &r = server.received[0];
    QCOMPARE(r.method, method);
    // The query reaches the server byte for byte.
    QCOMPARE(r.target, QByteArray("/rest/v1/t?select=*%2Ca%28b%29&name=eq.a%2Cb+c%2B&x=%26%3D"));
    QCOMPARE(r.body, body);
    QCOMPARE(r.header("apikey"), QByteArray("k"));
}

// A status such as 409 comes back as a normal response with its body, so the caller can read the
// error code in it; exceptions are for requests that got no usable answer.
void TestNetworkTransport::errorStatusIsAnAnswer()
{
    MiniHttpServer server;
    server.status = 409;
    server.reason = "Conflict";
    server.answerBody = R"({"code":"23505","message":"duplicate key"})";
    NetworkTransport transport;
    const HttpResponse response =
        runTask(transport.send(makeRequest("POST", server.url("/rest/v1/reports"), "{}")));
    QCOMPARE(response.status, 409);
    QCOMPARE(response.body, server.answerBody);
}

void TestNetworkTransport::answerHeadersAndHead()
{
    MiniHttpServer server;
    server.status = 206;
    server.answerHeaders = {{"Content-Range", "0-9/42"}, {"Content-Type", "application/json"}};
    server.answerBody = "[]";
    NetworkTransport transport;
    const HttpResponse response = runTask(transport.send(makeRequest("HEAD", server.url("/rest/v1/t"))));
    QCOMPARE(response.status, 206);
    // Asked for in lower case although the server sent capitals: the lookup must not depend on
    // case.
    QCOMPARE(response.header("content-range"), QByteArray("0-9/42"));
    // The server announced two bytes but sent none, and the transport must not wait for them.
    QVERIFY(response.body.isEmpty());
    QCOMPARE(server.received.value(0).method, QByteArray("HEAD"));
}

void TestNetworkTransport::noAnswerIsTransportError()
{
    quint16 port = 0;
    {
        // Listening for a moment finds a free port; leaving the block closes it again, so the
        // connection below is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    NetworkTransport transport;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/rest/v1/t").arg(port));
    QVERIFY_THROWS_EXCEPTION(TransportError, runTask(transport.send(makeRequest("GET", url))));
}

void TestNetworkTransport::silentServerTimesOut()
{
    // The system completes the connection for a listening socket, so the client connects and sends
    // but no byte ever comes back.
    QTcpServer silent; // accepts and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    NetworkTransport transport;
    transport.setTransferTimeout(std::chrono::milliseconds(200));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()));
    QVERIFY_THROWS_EXCEPTION(TransportError, runTask(transport.send(makeRequest("GET", url))));
}

// Host and port both belong to the origin: the rows change the port alone, the host alone, and
// both together.
void TestNetworkTransport::redirectToAnotherOriginIsNotFollowed_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("otherHost");
    QTest::addColumn<bool>("samePort");
    QTest::newRow("GET to another port") << QByteArray("GET") << "127.0.0.1" << false;
    QTest::newRow("POST to another port") << QByteArray("POST") << "127.0.0.1" << false;
    QTest::newRow("GET to another host, same port") << QByteArray("GET") << "127.0.0.2" << true;
    QTest::newRow("PATCH to another host") << QByteArray("PATCH") << "127.0.0.2" << false;
}

// The access token and the key must never reach a server the backend points elsewhere to.
void TestNetworkTransport::redirectToAnotherOriginIsNotFollowed()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, otherHost);
    QFETCH(bool, samePort);
    MiniHttpServer backend;
    // The same port number can be bound twice because the addresses differ.
    MiniHttpServer other{QHostAddress(otherHost), samePort ? backend.port() : quint16(0)};
    QVERIFY2(other.isListening(), "the other origin's server could not listen");
    backend.redirects.insert("/rest/v1/t?a=1", other.url(QStringLiteral("/steal?a=1")).toEncoded());

    NetworkTransport transport;
    HttpRequest request = makeRequest(method, backend.url(QStringLiteral("/rest/v1/t?a=1")),
                                      method == "GET" ? QByteArray() : QByteArray("{}"));
    request.setHeader("Authorization", "Bearer secret-access-token");
    QVERIFY_THROWS_EXCEPTION(TransportError, runTask(transport.send(request)));

    // One recorded request shows that the redirect was really served, and its header shows that
    // there was a token to pass on.
    QCOMPARE(backend.received.size(), 1);
    QCOMPARE(backend.received[0].header("Authorization"), QByteArray("Bearer secret-access-token"));
    // A request that went out anyway has had time to arrive.
    QTest::qWait(50);
    QVERIFY(other.received.isEmpty());
}

void TestNetworkTransport::redirectWithinTheOriginIsFollowed()
{
    MiniHttpServer backend;
    backend.answerBody = "[]";
    // The location is a bare path, which the client resolves against the address it asked.
    backend.redirects.insert("/storage/v1/object/a", "/storage/v1/object/b");
    NetworkTransport transport;
    HttpRequest request = makeRequest("GET", backend.url(QStringLiteral("/storage/v1/object/a")));
    request.setHeader("Authorization", "Bearer t");
    const HttpResponse response = runTask(transport.send(request));
    QCOMPARE(response.status, 200);
    // The first request got the 307 and the second the real answer; the headers must be on the
    // second one too.
    QCOMPARE(backend.received.size(), 2);
    QCOMPARE(backend.received[1].target, QByteArray("/storage/v1/object/b"));
    QCOMPARE(backend.received[1].header("Authorization"), QByteArray("Bearer t"));
    QCOMPARE(backend.received[1].header("apikey"), QByteArray("k"));
}

void TestNetworkTransport::answerPastTheLimitIsCutOff_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("fillerBytes");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("tooLarge");
    // Has to equal the limit set in the test itself, since the rows are sized by it.
    const qint64 limit = 1024 * 1024;
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    // The length alone decides: nothing of the body has come (and none will), yet the answer fails at once
    // instead of waiting for the transfer time-out.
    QTest::newRow("Content-Length over the limit") << ok + "Content-Length: 41943040\r\n\r\n" << QByteArray()
                                                   << qint64(0) << false << true;
    // Without an announced length only the running count can notice the excess. 64 MiB is far past
    // the limit, so a cut-off is easy to tell from a full transfer.
    QTest::newRow("no length, streamed past the limit") << ok + "Connection: close\r\n\r\n" << QByteArray()
                                                        << 64 * limit << false << true;
    QTest::newRow("chunked past the limit") << ok + "Transfer-Encoding: chunked\r\n\r\n" << QByteArray()
                                            << 64 * limit << true << true;
    // The limit holds for error answers as well, whose bodies are read like others.
    QTest::newRow("an error answer past the limit") << QByteArray("HTTP/1.1 500 Oops\r\nConnection: close\r\n\r\n")
                                                    << QByteArray() << 64 * limit << false << true;
    // Counted as it arrives, after decompression: 8 MiB of blanks deflate to a few kilobytes.
    const QByteArray deflated = qCompress(QByteArray(8 * limit, ' ')).mid(4);
    // qCompress puts a four-byte size before the zlib stream, and mid(4) took it off. The
    // announced length is the small compressed one, so only counting the unpacked bytes can trip
    // the limit.
    QTest::newRow("deflated past the limit")
        << ok + "Content-Encoding: deflate\r\nContent-Length: " + QByteArray::number(deflated.size()) + "\r\n\r\n"
        << deflated << qint64(0) << false << true;
    // The limit itself is still allowed: 1048576 bytes pass, with or without an announced length.
    QTest::newRow("exactly the limit") << ok + "Content-Length: " + QByteArray::number(limit) + "\r\n\r\n"
                                       << QByteArray() << limit << false << false;
    QTest::newRow("no length, exactly the limit") << ok + "Connection: close\r\n\r\n" << QByteArray() << limit
                                                  << false << false;
}

// An answer past the limit fails as soon as it passes it, and the server gets to send little more.
void TestNetworkTransport::answerPastTheLimitIsCutOff()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(qint64, fillerBytes);
    QFETCH(bool, chunked);
    QFETCH(bool, tooLarge);
    StreamingServer server;
    server.head = head;
    server.body = body;
    server.fillerBytes = fillerBytes;
    server.chunked = chunked;
    NetworkTransport transport;
    const qint64 limit = 1024 * 1024;
    transport.setMaxAnswerBytes(limit);
    // Far longer than these transfers need, so that the limit ends them and not the clock.
    transport.setTransferTimeout(std::chrono::seconds(20));

    if (!tooLarge) {
        const HttpResponse response = runTask(transport.send(makeRequest("GET", server.url())));
        QCOMPARE(response.body.size(), limit);
        return;
    }
    // Stays empty when nothing is thrown, which fails the comparison below. The exception is
    // caught by hand because its text is checked as well as its type.
    QString message;
    try {
        runTask(transport.send(makeRequest("GET", server.url())));
    } catch (const AnswerTooLarge &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, QStringLiteral("The server's answer is too large"));
    // What the sockets' buffers hold, not the rest of the 64 MiB.
    QVERIFY2(server.written < 16 * limit, QByteArray::number(server.written).constData());
}

void TestNetworkTransport::limitOfTheProgram()
{
    // A fresh transport with no limit set has to report 32 MiB, which is 33554432 bytes.
    QCOMPARE(NetworkTransport().maxAnswerBytes(), qint64(32 * 1024 * 1024));
}

QTEST_GUILESS_MAIN(TestNetworkTransport)
#include "tst_network_transport.moc"
