#pragma once

#include <QTcpServer>

namespace kavri::devbackend {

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
// The HTTP server must be connected to the sockets after this check (bind() does that).
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit GuardedTcpServer(QObject *httpServer, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QObject *m_httpServer;
};

} // namespace kavri::devbackend
