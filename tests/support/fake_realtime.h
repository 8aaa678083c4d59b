#pragma once

// Test doubles for the realtime client's seams.
//
// FakeRealtimeServer hands the client its sockets (socketFactory()) and lets a test play the server:
//   FakeRealtimeServer server;
//   RealtimeClient client(url, key, &rest, {.socketFactory = server.socketFactory(), .timers = timers});
//   server.accept();                                    // the latest connection opens
//   server.sent()                                       // frames the client sent on it (parsed)
//   server.lastSent("phx_join")                         // the last frame of that event
//   server.reply(frame, {{"postgres_changes", ...}})    // phx_reply ok to a sent frame
//   server.push("realtime:x", "presence_diff", {...})   // a server push
//   server.drop()                                       // the connection ends from the server's side
// Every connection attempt is a new FakeConnection (connections()); a closed one keeps its frames.
//
// FakeTimers runs scheduled calls when the test moves time on with advance(ms).

#include "core/backend/json.h"
#include "core/backend/realtime_socket.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace kavri::test {

struct FakeConnection
{
    QUrl url;
    backend::HttpHeaders headers;
    backend::RealtimeSocket::Handlers handlers;
    std::vector<backend::Json> sent;
    bool open = false;
    bool closedByClient = false;
    QString closeReason;
};

class FakeRealtimeServer
{
public:
    backend::RealtimeSocketFactory socketFactory();

    const std::vector<std::shared_ptr<FakeConnection>> &connections() const { return m_connections; }
    FakeConnection &current() { return *m_connections.back(); }
    int connectionCount() const { return int(m_connections.size()); }

    void accept();        // the current connection opens
    void refuse();        // the current connection attempt fails
    void drop();          // the server ends the current connection
    void send(const backend::Json &frame);
    void push(const QString &topic, const QString &event, const backend::Json &payload,
              const backend::Json &ref = nullptr);
    void reply(const backend::Json &to, const backend::Json &response = backend::Json::object(), bool ok = true);

    const std::vector<backend::Json> &sent() { return current().sent; }
    // Frames sent on the current connection with this event (and topic when given).
    std::vector<backend::Json> sentWith(const QString &event, const QString &topic = QString());
    backend::Json lastSent(const QString &event, const QString &topic = QString());

    // Answers every phx_join not yet answered the way the local backend does: the bindings back with
    // ids (1, 2, ...), then the presence state when `presence` is given.
    void acceptJoins();

private:
    std::vector<std::shared_ptr<FakeConnection>> m_connections;
    int m_answeredJoins = 0;
    qint64 m_nextId = 100;
};

class FakeTimers : public backend::RealtimeTimers
{
public:
    std::unique_ptr<backend::ScheduledCall> after(int ms, std::function<void()> action) override;

    // Moves time on, running every call that falls due, in order.
    void advance(int ms);
    qint64 now() const { return m_now; }
    // Delays of the calls still waiting, from now.
    std::vector<int> pendingDelays() const;

private:
    struct Entry
    {
        qint64 due;
        quint64 order;
        std::function<void()> action;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
    qint64 m_now = 0;
    quint64 m_order = 0;
};

} // namespace kavri::test
