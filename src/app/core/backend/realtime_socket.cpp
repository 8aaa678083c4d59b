/*
 * Implements the realtime client's socket and timer interfaces on QWebSocket and QTimer. Signals
 * of the Qt socket are passed to the handlers given to open(), until the connection ends or
 * close() clears them. Both wrappers hold a raw Qt object and release it with deleteLater, because
 * they may be destroyed from inside a callback which that object is still running.
 */
#include "core/backend/realtime_socket.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>

namespace kavri::backend {

namespace {

class WebSocket final : public RealtimeSocket
{
public:
    ~WebSocket() override { close(1000, QString()); }

    void open(const QUrl &url, const HttpHeaders &headers, Handlers handlers) override
    {
        m_handlers = std::move(handlers);
        m_socket = new QWebSocket();
        QObject::connect(m_socket, &QWebSocket::connected, m_socket, [this] {
            if (m_handlers.opened)
                m_handlers.opened();
        });
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, m_socket, [this](const QString &text) {
            if (m_handlers.textReceived)
                m_handlers.textReceived(text);
        });
        QObject::connect(m_socket, &QWebSocket::disconnected, m_socket, [this] { reportClosed(); });
        // A refused or failed connection may end without a disconnect.
        QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), m_socket, [this](QAbstractSocket::SocketError) {
            // In any other state the socket is not finished yet, and the disconnected signal
            // reports the end.
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                reportClosed();
        });
        QNetworkRequest request(url);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        m_socket->open(request);
    }

    void sendText(const QString &text) override
    {
        if (m_socket)
            m_socket->sendTextMessage(text);
    }

    void close(int code, const QString &reason) override
    {
        // Handlers go first and the signals are cut before the socket closes, so the disconnect
        // caused here is not reported as a lost connection. A second call, such as the
        // destructor's, finds no socket and returns.
        m_handlers = {};
        if (!m_socket)
            return;
        QWebSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect();
        socket->close(QWebSocketProtocol::CloseCode(code), reason);
        socket->deleteLater();
    }

private:
    void reportClosed()
    {
        // Taken out before the handlers are cleared: an error followed by a disconnect reports
        // once, and no member is touched after the callback, which may destroy this object.
        auto closed = std::move(m_handlers.closed);
        m_handlers = {};
        if (closed)
            closed();
    }

    QWebSocket *m_socket = nullptr;
    Handlers m_handlers;
};

class QtCall final : public ScheduledCall
{
public:
    QtCall(int ms, std::function<void()> action)
        : m_timer(new QTimer())
    {
        m_timer->setSingleShot(true);
        // Coarse timers may fire 5% early; a typing indicator withdrawn at 2.85 s instead of 3 s
        // is visibly wrong.
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(action));
        m_timer->start(ms);
    }
    // The action may drop its own handle while it runs.
    ~QtCall() override
    {
        // Stopping and disconnecting cancel a call that has not fired yet; the timer itself must
        // outlive its own timeout signal.
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }

private:
    QTimer *m_timer;
};

class QtTimers final : public RealtimeTimers
{
public:
    std::unique_ptr<ScheduledCall> after(int ms, std::function<void()> action) override
    {
        return std::make_unique<QtCall>(ms, std::move(action));
    }
};

} // namespace

std::unique_ptr<RealtimeSocket> makeWebSocket()
{
    return std::make_unique<WebSocket>();
}

std::shared_ptr<RealtimeTimers> makeQtTimers()
{
    return std::make_shared<QtTimers>();
}

} // namespace kavri::backend
