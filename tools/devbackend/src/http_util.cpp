/*
 * Carries a request from the Qt server to a route handler and the reply back, and holds helpers
 * for headers, JSON errors and caller checks. handleRequest copies each request into a Job on the
 * server's thread, start runs dispatch on a worker, and finish writes the answer back on the
 * server's thread. m_waiting is touched on that thread only and needs no lock; m_routes is read by
 * the workers without one, so routes must be in place before listening starts. Each connection has
 * one request in progress at a time.
 */
#include "http_util.h"

#include "jwt.h"
#include "realtime.h"
#include "request_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QHttpServerRequest>
#include <QUuid>
#include <QHttpServerResponder>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <cstdio>
#include <optional>

namespace kavri::devbackend {

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto &h : headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QList<QByteArray> HttpRequest::headerValues(QByteArrayView name) const
{
    QList<QByteArray> out;
    for (const auto &h : headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            out << h.second;
    }
    return out;
}

bool HttpRequest::hasQuery(const QString &key) const
{
    for (const auto &q : query) {
        if (q.first == key)
            return true;
    }
    return false;
}

QString HttpRequest::queryValue(const QString &key) const
{
    for (const auto &q : query) {
        if (q.first == key)
            return q.second;
    }
    return {};
}

HttpReply HttpReply::json(int status, const QByteArray &body)
{
    HttpReply r;
    r.status = status;
    r.body = body;
    r.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8"));
    return r;
}

HttpReply HttpReply::json(int status, const QJsonObject &body)
{
    return json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpReply HttpReply::empty(int status)
{
    HttpReply r;
    r.status = status;
    return r;
}

// Replaces the value of the first header of that name, whatever its case, and appends only when
// there is none, so setting Content-Type on a json() reply does not send it twice.
HttpReply &HttpReply::withHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return *this;
        }
    }
    headers << qMakePair(name, value);
    return *this;
}

QByteArray HttpReply::header(QByteArrayView name) const
{
    for (const auto &h : headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpReply restError(int status, const QString &code, const QString &message, const QString &details,
                    const QString &hint)
{
    QJsonObject o;
    o.insert(u"code", code);
    o.insert(u"message", message);
    o.insert(u"details", details.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(details));
    o.insert(u"hint", hint.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(hint));
    return HttpReply::json(status, o);
}

// Exact codes are tested before two-character classes, and the order matters: 53400 must come
// before class 53, and P0001 before P0. So 53300 gives 503 but 53400 gives 500, and P0001 gives
// 400 but P0002 gives 500. What matches nothing, such as 22P02, counts as the client's mistake and
// gives 400.
int httpStatusForSqlState(const QByteArray &s, bool authenticated)
{
    if (s == "23503" || s == "23505")
        return 409;
    if (s == "42501")
        return authenticated ? 403 : 401;
    if (s == "42P01" || s == "42883")
        return 404;
    if (s == "P0001")
        return 400;
    if (s == "25006")  // read-only transaction
        return 405;
    if (s == "53400")
        return 500;
    if (s.startsWith("08") || s.startsWith("53"))
        return 503;
    if (s.startsWith("09") || s.startsWith("0L") || s.startsWith("0P") || s.startsWith("28"))
        return 403;
    if (s.startsWith("2D") || s.startsWith("3B") || s.startsWith("39") || s.startsWith("XX")
        || s.startsWith("58") || s.startsWith("F0") || s.startsWith("HV") || s.startsWith("P0"))
        return 500;
    return 400;
}

HttpReply restErrorFromDb(const DbError &error, bool authenticated)
{
    // Syntax errors and exhausted limits (stack depth, too many columns) come from SQL this server
    // built: their text may quote it, which is nobody's business outside.
    if (error.sqlState == "42601" || error.sqlState.startsWith("54")) {
        logLine(QStringLiteral("rest: database refused a generated statement: %1 %2")
                    .arg(QString::fromLatin1(error.sqlState), error.message));
        return restError(httpStatusForSqlState(error.sqlState, authenticated), QString::fromLatin1(error.sqlState),
                         QStringLiteral("The request is too complex to run"));
    }
    return restError(httpStatusForSqlState(error.sqlState, authenticated), QString::fromLatin1(error.sqlState),
                     error.message, error.details, error.hint);
}

void logLine(const QString &line)
{
    const auto bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

void ServerContext::addRoute(const QString &prefix, RouteHandler handler)
{
    server->addRoute(prefix, std::move(handler));
}

QByteArray bearerToken(const HttpRequest &request)
{
    const auto auth = request.header("authorization").trimmed();
    if (auth.size() > 7 && auth.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        return auth.mid(7).trimmed();
    return {};
}

// Settles the caller in two steps: the apikey must be one of the configured keys, then a bearer
// token other than that key decides the role. A service key sent with a user's token therefore
// gives the user's role, not service_role. On failure error holds the finished 401 reply and ok
// stays false, so test ok before using role.
CallerCheck checkCaller(const HttpRequest &request, const Config &config)
{
    CallerCheck c;
    QByteArray key = request.header("apikey");
    if (key.isEmpty())
        key = request.queryValue(QStringLiteral("apikey")).toUtf8();
    if (key.isEmpty()) {
        c.error = HttpReply::json(401, QJsonObject{{u"message"_qs, u"No API key found in request"_qs}});
        return c;
    }
    const bool isPublishable = constantTimeEquals(key, config.publishableKey);
    const bool isService = !config.serviceRoleKey.isEmpty() && constantTimeEquals(key, config.serviceRoleKey);
    if (!isPublishable && !isService) {
        c.error = HttpReply::json(401, QJsonObject{{u"message"_qs, u"Invalid authentication credentials"_qs}});
        return c;
    }
    c.role.method = QString::fromLatin1(request.method);
    c.role.path = request.path;
    const auto token = bearerToken(request);
    // The key itself may arrive as the bearer token; it is not run through verifyJwt, and the role
    // then follows from which key it was.
    if (token.isEmpty() || constantTimeEquals(token, key)) {
        c.role.role = isService ? QStringLiteral("service_role") : QStringLiteral("anon");
        c.role.claims = QJsonObject{{u"role"_qs, c.role.role}};
        c.ok = true;
        return c;
    }
    const auto check = verifyJwt(token, config.jwtSecret);
    if (!check.ok) {
        c.error = restError(401, QStringLiteral("PGRST301"), check.error);
        c.error.withHeader("WWW-Authenticate",
                           "Bearer error=\"invalid_token\", error_description=\"" + check.error.toUtf8() + "\"");
        return c;
    }
    const auto role = check.claims.value(u"role").toString(QStringLiteral("anon"));
    static const QStringList known = {QStringLiteral("anon"), QStringLiteral("authenticated"),
                                      QStringLiteral("service_role")};
    if (!known.contains(role)) {
        c.error = restError(401, QStringLiteral("PGRST301"), QStringLiteral("JWT role is not allowed"));
        return c;
    }
    c.role.role = role;
    c.role.claims = check.claims;
    c.signedIn = role != u"anon";
    c.ok = true;
    return c;
}

HttpServer::HttpServer(QObject *parent) : QAbstractHttpServer(parent)
{
    // Two random ids of 32 hex digits each make a 64-character value, new for each server object,
    // which a client would have to guess to pass a header off as the spooler's.
    m_spoolMarker = QUuid::createUuid().toByteArray(QUuid::Id128) + QUuid::createUuid().toByteArray(QUuid::Id128);
    m_spoolDir = QDir::temp().filePath(QStringLiteral("devbackend-uploads-%1").arg(QCoreApplication::applicationPid()));
    // A few workers: enough that slow requests leave room for quick ones, few enough for the
    // database's connection limit.
    m_workers.setMaxThreadCount(16);
}

HttpServer::~HttpServer()
{
    // Running jobs use this object and its routes, so they must end before any member is
    // destroyed.
    m_workers.waitForDone();
}

quint16 HttpServer::listen(const QHostAddress &address, quint16 port)
{
    auto *tcp = new GuardedTcpServer(this);
    // Qt's default backlog of 50 drops connection attempts when many clients open at once, and each
    // dropped one waits a second for its retry.
    tcp->setListenBacklogSize(1024);
    if (!tcp->listen(address, port)) {
        delete tcp;
        return 0;
    }
    bind(tcp);
    return tcp->serverPort();
}

// Deletes the folder with all its contents before making it anew, so it must be a folder used for
// nothing else, and the call belongs before the first upload.
void HttpServer::setSpoolDir(const QString &dir)
{
    QDir spool(dir);
    if (spool.exists())
        spool.removeRecursively();
    QDir().mkpath(dir);
    m_spoolDir = spool.absolutePath();
}

// Opens a new file under a random name for the caller to write through opened, and returns its
// path in a shared pointer whose deleter removes the file. NewOnly makes the open fail rather than
// reuse an existing file. If a handler has moved the file away, the deleter finds nothing at the
// old path.
std::shared_ptr<const QString> HttpServer::newSpoolFile(QFile *opened)
{
    const QString path = m_spoolDir + u'/' + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(m_spoolDir);
    opened->setFileName(path);
    // Unbuffered: what arrived is in the file, not in a buffer of it.
    if (!opened->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return {};
    return std::shared_ptr<const QString>(new QString(path), [](const QString *p) {
        QFile::remove(*p);
        delete p;
    });
}

void HttpServer::addSpooledBody(QTcpSocket *socket, std::shared_ptr<const QString> file)
{
    auto it = m_spooled.find(socket);
    if (it == m_spooled.end()) {
        // The entry stays, even with an empty list, until the socket is destroyed, so this hook is
        // made once per socket. Without it a later socket at the same address could inherit old
        // files.
        it = m_spooled.insert(socket, {});
        connect(socket, &QObject::destroyed, this, [this, socket] { m_spooled.remove(socket); });
    }
    it->append(std::move(file));
}

void HttpServer::addRoute(const QString &prefix, RouteHandler handler)
{
    m_routes << qMakePair(prefix, std::move(handler));
}

// Picks the longest matching prefix. With routes "/rest" and "/rest/v1", the path
// "/rest/v1/products" goes to the second, while "/rest/v10" goes to the first, because a match
// must end at a slash or at the path's end. "/" matches everything and so acts as the fallback; of
// two equal prefixes the one added first wins.
HttpReply HttpServer::dispatch(const HttpRequest &request) const
{
    const RouteHandler *best = nullptr;
    qsizetype bestLength = -1;
    for (const auto &r : m_routes) {
        const auto &p = r.first;
        const bool match = request.path == p || request.path.startsWith(p + u'/') || p == u"/";
        if (match && p.size() > bestLength) {
            best = &r.second;
            bestLength = p.size();
        }
    }
    if (!best)
        return HttpReply::json(404, QJsonObject{{u"message"_qs, u"no Route matched with those values"_qs}});
    return (*best)(request);
}

static QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "UNKNOWN";
    }
}

QList<QPair<QString, QString>> decodeQuery(const QByteArray &encoded)
{
    // As a form decoder does it (and the hosted REST service): "+" is a space, a real plus
    // arrives as %2B; '&' and '=' split before anything is decoded.
    QList<QPair<QString, QString>> out;
    for (const auto &part : encoded.split('&')) {
        if (part.isEmpty())
            continue;
        const auto eq = part.indexOf('=');
        // For "a=1%2B2&b=x+y&c" the result is a = "1+2", b = "x y" and c with a null value. Plus
        // signs are replaced before percent-decoding; the other way round, the plus from %2B would
        // become a space as well.
        auto decode = [](QByteArray text) {
            text.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
        };
        if (eq < 0)
            out << qMakePair(decode(part), QString());
        else
            out << qMakePair(decode(part.left(eq)), decode(part.mid(eq + 1)));
    }
    return out;
}

// One request on its way through the server, shared by the queue, the worker and the queued call
// to finish. The worker writes only reply; the socket and responder are used on the server's
// thread alone.
struct HttpServer::Job {
    HttpRequest request;
    QPointer<QTcpSocket> socket;
    QTcpSocket *key = nullptr;  // the socket's address, for m_waiting even once it is gone
    std::optional<QHttpServerResponder> responder;
    QElapsedTimer timer;
    HttpReply reply;
};

bool HttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Qt 6.4 shows WebSocket upgrades here first: answering true without writing hands the socket
    // to the WebSocket side (realtime), false refuses it.
    if (isWebSocketUpgrade(request))
        return acceptWebSocketUpgrade(request);
    auto job = std::make_shared<Job>();
    job->timer.start();
    HttpRequest &r = job->request;
    r.method = methodName(request.method());
    r.url = request.url();
    r.path = r.url.path(QUrl::FullyDecoded);
    r.query = decodeQuery(r.url.query(QUrl::FullyEncoded).toLatin1());
    r.headers = request.headers();
    r.body = request.body();
    // A spooled upload: its head arrived with the marker and an empty body.
    for (qsizetype i = 0; i < r.headers.size(); ++i) {
        if (r.headers[i].first.compare(spoolHeaderName(), Qt::CaseInsensitive) != 0)
            continue;
        const bool ours = r.headers[i].second == m_spoolMarker;
        // The marker is removed whether it is ours or made up by a client, so no handler sees it.
        // Files are taken in the order they were added, which pairs them with pipelined requests.
        r.headers.removeAt(i--);
        auto spooled = m_spooled.find(socket);
        if (ours && spooled != m_spooled.end() && !spooled->isEmpty()) {
            r.bodyFile = spooled->takeFirst();
        }
    }
    r.remoteAddress = request.remoteAddress();
    job->socket = socket;
    job->key = socket;
    job->responder.emplace(makeResponder(request, socket));

    // A client that sends its next request before the answer (pipelining) waits its turn.
    auto waiting = m_waiting.find(socket);
    if (waiting != m_waiting.end()) {
        waiting->append(job);
        return true;
    }
    // An entry in m_waiting means a request is in progress on this socket; an empty list means
    // nobody waits behind it.
    m_waiting.insert(socket, {});
    // The entry comes and goes with each idle period while the socket stays, so the property makes
    // sure the cleanup is connected once.
    if (!socket->property("kavriTracked").toBool()) {
        socket->setProperty("kavriTracked", true);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_waiting.remove(socket); });
    }
    start(job);
    return true;
}

void HttpServer::start(std::shared_ptr<Job> job)
{
    // Only dispatch runs on the worker. The queued call brings finish back to the server's thread,
    // where the socket and m_waiting may be touched; the lambdas' copies of job keep the request
    // alive until then.
    m_workers.start([this, job] {
        job->reply = dispatch(job->request);
        QMetaObject::invokeMethod(this, [this, job] { finish(job); }, Qt::QueuedConnection);
    });
}

void HttpServer::finish(std::shared_ptr<Job> job)
{
    const HttpRequest &r = job->request;
    const HttpReply &reply = job->reply;
    // The client may have gone while the worker ran; then nothing is written, but the request is
    // still logged.
    if (job->socket && job->socket->state() == QAbstractSocket::ConnectedState) {
        auto &responder = *job->responder;
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
        for (const auto &h : reply.headers)
            responder.writeHeader(h.first, h.second);
        const bool noBody = r.method == "HEAD" || reply.status == 204 || reply.status == 304;
        responder.writeHeader("Content-Length", noBody ? QByteArray("0") : QByteArray::number(reply.body.size()));
        responder.writeBody(noBody ? QByteArray() : reply.body);
    }
    // The full address: the query says which read it was (the log holds no headers or bodies).
    const QString query = r.url.query(QUrl::FullyEncoded);
    logLine(QStringLiteral("%1 %2%3 %4 %5 ms")
                .arg(QString::fromLatin1(r.method), r.url.path(QUrl::FullyEncoded),
                     query.isEmpty() ? QString() : u'?' + query, QString::number(reply.status),
                     QString::number(job->timer.elapsed())));

    if (!job->socket)
        return;  // the connection is gone, and its queue with it
    auto waiting = m_waiting.find(job->key);
    if (waiting == m_waiting.end())
        return;
    if (waiting->isEmpty()) {
        m_waiting.erase(waiting);
        return;
    }
    // The entry stays in the map while the next job runs, so requests arriving meanwhile still
    // queue up behind it.
    start(waiting->takeFirst());
}

// Reached when handleRequest returned false, which it does only for a refused WebSocket upgrade.
// The refusal is worked out again from the same request to give the client its status and message
// as JSON.
void HttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto responder = makeResponder(request, socket);
    if (isWebSocketUpgrade(request)) {
        if (const auto refusal = webSocketUpgradeRefusal(request)) {
            responder.write(QJsonDocument(QJsonObject{{QStringLiteral("error"), refusal->message}}),
                            static_cast<QHttpServerResponder::StatusCode>(refusal->status));
            return;
        }
    }
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace kavri::devbackend
