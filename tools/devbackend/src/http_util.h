#pragma once

#include "config.h"
#include "db.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QHash>
#include <QPair>
#include <QThreadPool>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kavri::devbackend {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// What a route handler sees of a request (decoded once, copied so handlers may keep it).
struct HttpRequest {
    QByteArray method;                      // "GET", "POST", …
    QString path;                           // percent-decoded path, e.g. "/rest/v1/products"
    QUrl url;
    QList<QPair<QString, QString>> query;   // fully decoded key/value pairs, in order
    HeaderList headers;
    QByteArray body;
    // An upload's body, written to this file as it arrived (body is then empty); the file goes
    // when the last copy of the request does, unless a handler moved it elsewhere first.
    std::shared_ptr<const QString> bodyFile;
    QHostAddress remoteAddress;

    QByteArray header(QByteArrayView name) const;           // case-insensitive; empty if absent
    QList<QByteArray> headerValues(QByteArrayView name) const;
    bool hasQuery(const QString &key) const;
    QString queryValue(const QString &key) const;           // first value or empty
};

struct HttpReply {
    int status = 200;
    HeaderList headers;
    QByteArray body;

    static HttpReply json(int status, const QByteArray &body);
    static HttpReply json(int status, const QJsonObject &body);
    static HttpReply empty(int status);
    HttpReply &withHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(QByteArrayView name) const;
};

using RouteHandler = std::function<HttpReply(const HttpRequest &)>;

// The REST error body {code, details, hint, message}; empty details/hint become null.
HttpReply restError(int status, const QString &code, const QString &message,
                    const QString &details = {}, const QString &hint = {});
// The HTTP status the hosted REST service gives a database error (SQLSTATE), given whether the
// caller was signed in (42501 is 401 for anonymous callers, 403 otherwise).
int httpStatusForSqlState(const QByteArray &sqlState, bool authenticated);
HttpReply restErrorFromDb(const DbError &error, bool authenticated);

// Splits and decodes a raw query string the way HTML forms encode it ("+" is a space).
QList<QPair<QString, QString>> decodeQuery(const QByteArray &encoded);

// One log line on stderr (no tokens or passwords go here).
void logLine(const QString &line);

class HttpServer;

// What every part of the server shares; handed to the register functions.
struct ServerContext {
    Config config;
    Db *db = nullptr;
    HttpServer *server = nullptr;

    // Routes every request whose path equals prefix or starts with prefix + "/" to handler.
    // The longest matching prefix wins.
    void addRoute(const QString &prefix, RouteHandler handler);
};

// Who is calling, from the apikey and Authorization headers (or the apikey query parameter).
struct CallerCheck {
    bool ok = false;
    RequestRole role;       // valid when ok
    bool signedIn = false;  // a user token (not the bare key)
    HttpReply error;        // valid when !ok: 401 with the gateway's or the JWT body
};
// Requires a known apikey; a bearer that is not the key must be a valid HS256 token.
CallerCheck checkCaller(const HttpRequest &request, const Config &config);
// The raw bearer token of the Authorization header (empty when none).
QByteArray bearerToken(const HttpRequest &request);

// The HTTP server: dispatches to the routes by path prefix on a pool of worker threads (so a slow
// request holds one worker, not the server), answers on this thread, logs one line per request.
// Route handlers must therefore be safe to run on several threads at once.
class HttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;
    // Listens with the request checks in front (hides QAbstractHttpServer::listen); 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port);
    void addRoute(const QString &prefix, RouteHandler handler);
    // Runs the routing without a socket (used by tests and by the workers).
    HttpReply dispatch(const HttpRequest &request) const;

    // Upload bodies go to files in this folder as they arrive (see GuardedTcpServer); what is
    // left in it from an earlier run is removed.
    void setSpoolDir(const QString &dir);
    QString spoolDir() const { return m_spoolDir; }
    // A new file for an upload's body, removed when the last reference goes; null on failure.
    std::shared_ptr<const QString> newSpoolFile(QFile *opened);
    // The head of a request whose body was spooled carries this header with this server's secret
    // value, so a client cannot claim another request's file.
    static QByteArray spoolHeaderName() { return QByteArrayLiteral("x-kavri-spooled-body"); }
    QByteArray spoolMarker() const { return m_spoolMarker; }
    // The spooled bodies of a connection, in the order of their requests.
    void addSpooledBody(QTcpSocket *socket, std::shared_ptr<const QString> file);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Job;
    void start(std::shared_ptr<Job> job);
    void finish(std::shared_ptr<Job> job);

    QString m_spoolDir;
    QByteArray m_spoolMarker;
    QHash<QTcpSocket *, QList<std::shared_ptr<const QString>>> m_spooled;
    QList<QPair<QString, RouteHandler>> m_routes;
    QThreadPool m_workers;
    // Per connection, the requests waiting for the one in progress: answers keep their order.
    QHash<QTcpSocket *, QList<std::shared_ptr<Job>>> m_waiting;
};

} // namespace kavri::devbackend
