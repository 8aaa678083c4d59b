#pragma once

#include "core/backend/transport.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kavri::backend {

// One WebSocket connection attempt of the realtime client. The client makes a new one for every
// attempt, so nothing an abandoned connection reports can reach a later one.
class RealtimeSocket
{
public:
    struct Handlers
    {
        std::function<void()> opened;
        std::function<void(const QString &text)> textReceived;
        // The connection ended or could not be made; reported once.
        std::function<void()> closed;
    };

    virtual ~RealtimeSocket() = default;
    virtual void open(const QUrl &url, const HttpHeaders &headers, Handlers handlers) = 0;
    virtual void sendText(const QString &text) = 0;
    // Ends the connection; no handler runs after this.
    virtual void close(int code, const QString &reason) = 0;
};

using RealtimeSocketFactory = std::function<std::unique_ptr<RealtimeSocket>()>;

// The program's socket: a QWebSocket on the UI thread.
std::unique_ptr<RealtimeSocket> makeWebSocket();

// A call scheduled once; destroying the handle cancels it.
class ScheduledCall
{
public:
    virtual ~ScheduledCall() = default;
};

// Where the realtime client's waits come from (heartbeats, back-off, push time-outs), so tests can
// move time on instead of waiting.
class RealtimeTimers
{
public:
    virtual ~RealtimeTimers() = default;
    virtual std::unique_ptr<ScheduledCall> after(int ms, std::function<void()> action) = 0;
};

// Qt timers on the current thread.
std::shared_ptr<RealtimeTimers> makeQtTimers();

} // namespace kavri::backend
