#pragma once

#include <QTcpServer>

namespace kavri::devbackend {

class HttpServer;

// Size and shape limits of the gateway in front of the hosted service, checked on the raw bytes
// before Qt's HTTP parser sees them (the parser takes any size and drops a connection it cannot
// parse without an answer).
struct RequestLimits {
    static constexpr qsizetype kMaxTarget = 8 * 1024;          // request target: 414
    static constexpr qsizetype kMaxHead = 32 * 1024;           // request line + headers: 431
    static constexpr qint64 kMaxBody = 10LL * 1024 * 1024;     // 413
    static constexpr qint64 kMaxUploadBody = 52LL * 1024 * 1024;  // storage: 50 MiB objects + form overhead
};

// A listening socket whose connections are checked first: a request line that is not
// "METHOD target HTTP/1.x" is a 400, an overlong target 414, oversized headers 431, a body over
// its limit 413, a chunked body 411; the answer says so and the connection closes.
// The body of an object upload never reaches Qt's parser, which would hold it in memory twice: it
// is written to a file of the server's spool folder as it arrives, and the parser then sees the
// head alone, marked (HttpServer::spoolMarker), with an empty body.
// The HTTP server must be connected to the sockets after this check (bind() does that).
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit GuardedTcpServer(HttpServer *httpServer);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    HttpServer *m_httpServer;
};

} // namespace kavri::devbackend
