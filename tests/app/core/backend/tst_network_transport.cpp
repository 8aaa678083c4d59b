// The real transport against a small HTTP server on loopback.

#include "core/backend/network_transport.h"
#include "support/async.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kavri::backend;
using kavri::test::runTask;

namespace {
struct Received
{
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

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
    MiniHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> answerHeaders;
    QByteArray answerBody;
    QList<Received> received;

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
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
        if (buffer.size() < end + 4 + length)
            return;
        r.body = buffer.mid(end + 4, length);
        buffer.clear();
        received.append(r);

        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        for (const auto &[name, value] : answerHeaders)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(answerBody.size()) + "\r\nConnection: close\r\n\r\n";
        if (r.method != "HEAD")
            out += answerBody;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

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
};

void TestNetworkTransport::sendsEveryMethod_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("GET") << QByteArray("GET") << QByteArray();
    QTest::newRow("POST") << QByteArray("POST") << QByteArray(R"({"a":5.0})");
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
    QCOMPARE(response.header("content-range"), QByteArray("0-9/42"));
    QVERIFY(response.body.isEmpty());
    QCOMPARE(server.received.value(0).method, QByteArray("HEAD"));
}

void TestNetworkTransport::noAnswerIsTransportError()
{
    quint16 port = 0;
    {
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
    QTcpServer silent; // accepts and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    NetworkTransport transport;
    transport.setTransferTimeout(std::chrono::milliseconds(200));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()));
    QVERIFY_THROWS_EXCEPTION(TransportError, runTask(transport.send(makeRequest("GET", url))));
}

QTEST_GUILESS_MAIN(TestNetworkTransport)
#include "tst_network_transport.moc"
