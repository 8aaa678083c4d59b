#include "request_guard.h"

#include "http_util.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>

namespace kavri::devbackend {

namespace {

// Follows the byte stream of one connection: the head of each request, then its body.
struct Tracker {
    enum class Phase { Head, Body, Done } phase = Phase::Head;
    QByteArray head;
    qint64 bodyLeft = 0;
};

struct Refusal {
    int status = 0;
    const char *reason = "";
    const char *message = "";
};

Refusal checkRequestLine(const QByteArray &line)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Z]+ [^ \\x00-\\x1f\\x7f]+ HTTP/1\\.[01]$"));
    const auto parts = line.split(' ');
    if (parts.size() == 3 && parts[1].size() > RequestLimits::kMaxTarget)
        return {414, "URI Too Long", "The request address is too long"};
    if (!shape.match(QString::fromLatin1(line)).hasMatch())
        return {400, "Bad Request", "The request line is malformed"};
    return {};
}

// Checks a complete head; sets *bodyLength to what follows it.
Refusal checkHead(const QByteArray &head, qint64 *bodyLength, bool *upgrade)
{
    const auto lines = head.split('\n');
    const QByteArray target = lines.first().split(' ').value(1);
    qint64 length = 0;
    bool haveLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const auto colon = line.indexOf(':');
        if (colon <= 0)
            return {400, "Bad Request", "A header line is malformed"};
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 v = value.toLongLong(&ok);
            if (!ok || v < 0 || (haveLength && v != length))
                return {400, "Bad Request", "Content-Length is malformed"};
            length = v;
            haveLength = true;
        } else if (name == "transfer-encoding" && value.toLower() != "identity") {
            return {411, "Length Required", "A request body needs a Content-Length"};
        } else if (name == "upgrade") {
            *upgrade = true;
        }
    }
    const qint64 limit = target.startsWith("/storage/") ? RequestLimits::kMaxUploadBody : RequestLimits::kMaxBody;
    if (length > limit)
        return {413, "Payload Too Large", "The request body is too large"};
    *bodyLength = length;
    return {};
}

// Runs the new bytes through the tracker; returns a refusal when the stream breaks a limit.
Refusal follow(Tracker &t, QByteArray data)
{
    while (!data.isEmpty() && t.phase != Tracker::Phase::Done) {
        if (t.phase == Tracker::Phase::Body) {
            const qint64 take = std::min<qint64>(t.bodyLeft, data.size());
            t.bodyLeft -= take;
            data.remove(0, take);
            if (t.bodyLeft == 0)
                t.phase = Tracker::Phase::Head;
            continue;
        }
        const qsizetype before = t.head.size();
        t.head += data;
        data.clear();
        if (before == 0)
            while (t.head.startsWith("\r\n"))  // blank lines between requests are allowed
                t.head.remove(0, 2);
        const auto lineEnd = t.head.indexOf("\r\n");
        if (lineEnd < 0) {
            if (t.head.size() > RequestLimits::kMaxTarget + 64)
                return {414, "URI Too Long", "The request address is too long"};
            continue;
        }
        if (auto r = checkRequestLine(t.head.left(lineEnd)); r.status)
            return r;
        const auto end = t.head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (t.head.size() > RequestLimits::kMaxHead)
                return {431, "Request Header Fields Too Large", "The request headers are too large"};
            continue;
        }
        if (end + 4 > RequestLimits::kMaxHead)
            return {431, "Request Header Fields Too Large", "The request headers are too large"};
        qint64 length = 0;
        bool upgrade = false;
        if (auto r = checkHead(t.head.left(end), &length, &upgrade); r.status)
            return r;
        data = t.head.mid(end + 4);
        t.head.clear();
        if (upgrade) {
            t.phase = Tracker::Phase::Done;  // a WebSocket from here on
        } else {
            t.bodyLeft = length;
            t.phase = length > 0 ? Tracker::Phase::Body : Tracker::Phase::Head;
        }
    }
    return {};
}

} // namespace

GuardedTcpServer::GuardedTcpServer(QObject *httpServer, QObject *parent) : QTcpServer(parent), m_httpServer(httpServer) {}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Answers go out in several writes (head, then body); without this the second waits for the
    // client's delayed acknowledgement, some 40 ms, on a share of the requests.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto tracker = std::make_shared<Tracker>();
    // Connected before the HTTP server's own handler, so this sees every byte first; the bytes
    // not yet read by that handler are exactly those it is about to read.
    auto guard = std::make_shared<QMetaObject::Connection>();
    *guard = connect(socket, &QTcpSocket::readyRead, this, [this, socket, tracker, guard] {
        if (tracker->phase == Tracker::Phase::Done)
            return;
        const Refusal r = follow(*tracker, socket->peek(socket->bytesAvailable()));
        if (!r.status)
            return;
        tracker->phase = Tracker::Phase::Done;
        disconnect(*guard);
        disconnect(socket, &QTcpSocket::readyRead, m_httpServer, nullptr);
        const QByteArray body = "{\"message\":\"" + QByteArray(r.message) + "\"}";
        socket->write("HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason
                      + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        logLine(QStringLiteral("refused a request from %1: %2 %3")
                    .arg(socket->peerAddress().toString(), QString::number(r.status), QString::fromLatin1(r.message)));
    });
    addPendingConnection(socket);
}

} // namespace kavri::devbackend
