#include "request_guard.h"

#include "http_util.h"
#include "storage_path.h"

#include <QFile>

#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>

namespace kavri::devbackend {

namespace {

struct Refusal {
    int status = 0;
    const char *reason = "";
    const char *message = "";
};

// Follows the byte stream of one connection: the head of each request, then its body.
struct Tracker {
    // Body: the parser reads it; Upload: it goes to the spool file.
    enum class Phase { Head, Body, Upload, Done } phase = Phase::Head;
    QByteArray head;     // a head not complete yet: held here, the parser has not seen it
    qint64 bodyLeft = 0;
    std::shared_ptr<QFile> spool;
    std::shared_ptr<const QString> spoolPath;
    QByteArray uploadHead;  // the upload's head as the parser gets it once the body is in

    bool holding() const { return phase == Phase::Upload || !head.isEmpty(); }
};

// What one batch of bytes comes to.
struct Outcome {
    Refusal refusal;
    QByteArray give;  // what the parser is to read, in order
    QList<std::shared_ptr<const QString>> spooled;  // bodies now complete, in the order of their heads
    bool tookOver = false;  // bytes were held back or replaced: `give` is not the batch as it came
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

// The head the parser gets for a spooled upload: no body, and the marker.
QByteArray markedHead(const QByteArray &head, const QByteArray &marker)
{
    const auto lines = head.split('\n');
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        if (i > 0 && (name == "content-length" || name == HttpServer::spoolHeaderName()))
            continue;
        out += line + "\r\n";
    }
    return out + "Content-Length: 0\r\n" + HttpServer::spoolHeaderName() + ": " + marker + "\r\n\r\n";
}

// Runs the new bytes through the tracker.
Outcome feed(Tracker &t, QByteArray data, HttpServer *server)
{
    Outcome o;
    while (!data.isEmpty()) {
        if (t.phase == Tracker::Phase::Done) {
            o.give += data;
            break;
        }
        if (t.phase == Tracker::Phase::Body || t.phase == Tracker::Phase::Upload) {
            const qint64 take = std::min<qint64>(t.bodyLeft, data.size());
            if (t.phase == Tracker::Phase::Body) {
                o.give += data.left(take);
            } else if (t.spool->write(data.constData(), take) != take) {
                o.refusal = {500, "Internal Server Error", "The upload could not be stored"};
                return o;
            }
            t.bodyLeft -= take;
            data.remove(0, take);
            if (t.bodyLeft > 0)
                continue;
            if (t.phase == Tracker::Phase::Upload) {
                t.spool->close();
                o.spooled << t.spoolPath;
                o.give += t.uploadHead;
                t.spool.reset();
                t.spoolPath.reset();
                t.uploadHead.clear();
            }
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
                o.refusal = {414, "URI Too Long", "The request address is too long"};
            o.tookOver = o.tookOver || !t.head.isEmpty();
            return o;
        }
        if (auto r = checkRequestLine(t.head.left(lineEnd)); r.status) {
            o.refusal = r;
            return o;
        }
        const auto end = t.head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (t.head.size() > RequestLimits::kMaxHead)
                o.refusal = {431, "Request Header Fields Too Large", "The request headers are too large"};
            o.tookOver = true;
            return o;
        }
        if (end + 4 > RequestLimits::kMaxHead) {
            o.refusal = {431, "Request Header Fields Too Large", "The request headers are too large"};
            return o;
        }
        qint64 length = 0;
        bool upgrade = false;
        if (auto r = checkHead(t.head.left(end), &length, &upgrade); r.status) {
            o.refusal = r;
            return o;
        }
        data = t.head.mid(end + 4);
        const QByteArray head = t.head.left(end);
        t.head.clear();
        const auto requestLine = head.left(head.indexOf("\r\n")).split(' ');
        if (upgrade) {
            o.give += head + "\r\n\r\n";
            t.phase = Tracker::Phase::Done;  // a WebSocket from here on
        } else if (length > 0 && server && isStorageUploadTarget(requestLine.value(0), requestLine.value(1))) {
            t.spool = std::make_shared<QFile>();
            t.spoolPath = server->newSpoolFile(t.spool.get());
            if (!t.spoolPath) {
                o.refusal = {500, "Internal Server Error", "The upload could not be stored"};
                return o;
            }
            t.uploadHead = markedHead(head, server->spoolMarker());
            t.bodyLeft = length;
            t.phase = Tracker::Phase::Upload;
            o.tookOver = true;
        } else {
            o.give += head + "\r\n\r\n";
            t.bodyLeft = length;
            t.phase = length > 0 ? Tracker::Phase::Body : Tracker::Phase::Head;
        }
    }
    return o;
}

// Bytes read off the socket go back in front of what it holds, for the parser to read next.
void giveBack(QTcpSocket *socket, const QByteArray &bytes)
{
    for (qsizetype i = bytes.size(); i-- > 0;)
        socket->ungetChar(bytes.at(i));
}

} // namespace

GuardedTcpServer::GuardedTcpServer(HttpServer *httpServer) : QTcpServer(httpServer), m_httpServer(httpServer) {}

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
        Outcome o;
        bool consumed = true;
        if (tracker->holding()) {
            // The parser has read nothing since the last batch; its empty read transaction would
            // keep every byte read from here on.
            if (socket->isTransactionStarted())
                socket->commitTransaction();
            o = feed(*tracker, socket->read(socket->bytesAvailable()), m_httpServer);
        } else {
            const QByteArray batch = socket->peek(socket->bytesAvailable());
            Tracker trial = *tracker;
            o = feed(trial, batch, m_httpServer);
            *tracker = trial;
            consumed = o.tookOver && !o.refusal.status;
            if (consumed) {
                if (socket->isTransactionStarted())
                    socket->commitTransaction();
                socket->skip(batch.size());
            }
        }
        if (!o.refusal.status) {
            if (consumed) {
                for (const auto &file : o.spooled)
                    m_httpServer->addSpooledBody(socket, file);
                giveBack(socket, o.give);
            }
            return;
        }
        const Refusal r = o.refusal;
        tracker->phase = Tracker::Phase::Done;
        tracker->spool.reset();
        tracker->spoolPath.reset();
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
