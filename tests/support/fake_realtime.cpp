/*
 * Plays the server end of a realtime connection and a clock moved by hand, so tests can script
 * both. The factory creates a FakeConnection for each socket; the socket stores the client's
 * handlers and sent frames in it, and the server calls those handlers and searches those frames.
 * Joins are answered when a test calls acceptJoins(), not by themselves. FakeTimers keeps
 * scheduled actions in a list and runs them inside advance(), in order of due time.
 */
#include "support/fake_realtime.h"

#include <algorithm>
#include <stdexcept>

using kavri::backend::Json;

namespace kavri::test {

namespace {

class FakeSocket final : public backend::RealtimeSocket
{
public:
    explicit FakeSocket(std::shared_ptr<FakeConnection> connection)
        : m_connection(std::move(connection))
    {}
    // Destroying the socket counts as a close by the client; after an explicit close() this second
    // call changes nothing, so the first reason is kept.
    ~FakeSocket() override { close(1000, QString()); }

    void open(const QUrl &url, const backend::HttpHeaders &headers, Handlers handlers) override
    {
        m_connection->url = url;
        m_connection->headers = headers;
        m_connection->handlers = std::move(handlers);
    }
    void sendText(const QString &text) override
    {
        if (!m_connection->open || m_connection->closedByClient)
            throw std::logic_error("sent on a connection that is not open");
        m_connection->sent.push_back(Json::parse(text.toStdString()));
    }
    void close(int, const QString &reason) override
    {
        if (m_connection->closedByClient)
            return;
        m_connection->closedByClient = true;
        m_connection->closeReason = reason;
        m_connection->open = false;
        // With the handlers gone, a later drop() or send() on this connection calls nothing in a
        // client that has already left.
        m_connection->handlers = {};
    }

private:
    std::shared_ptr<FakeConnection> m_connection;
};

QString str(const Json &frame, const char *key)
{
    return frame.contains(key) && frame[key].is_string() ? QString::fromStdString(frame[key].get<std::string>())
                                                         : QString();
}

} // namespace

backend::RealtimeSocketFactory FakeRealtimeServer::socketFactory()
{
    return [this] {
        auto connection = std::make_shared<FakeConnection>();
        m_connections.push_back(connection);
        // The count is a position among the joins of one connection, and a new connection has sent
        // none yet.
        m_answeredJoins = 0;
        return std::make_unique<FakeSocket>(connection);
    };
}

void FakeRealtimeServer::accept()
{
    auto &c = current();
    c.open = true;
    if (c.handlers.opened)
        c.handlers.opened();
}

void FakeRealtimeServer::refuse()
{
    drop();
}

void FakeRealtimeServer::drop()
{
    auto connection = m_connections.back();
    connection->open = false;
    // The handler is moved out and the others cleared before the call, so a handler that destroys
    // the socket or reconnects does not destroy the function while it runs.
    auto closed = std::move(connection->handlers.closed);
    connection->handlers = {};
    if (closed)
        closed();
}

void FakeRealtimeServer::send(const Json &frame)
{
    auto connection = m_connections.back();
    if (connection->handlers.textReceived)
        connection->handlers.textReceived(QString::fromStdString(frame.dump()));
}

void FakeRealtimeServer::push(const QString &topic, const QString &event, const Json &payload, const Json &ref)
{
    send(Json{{"topic", topic.toStdString()}, {"event", event.toStdString()}, {"payload", payload}, {"ref", ref}});
}

void FakeRealtimeServer::reply(const Json &to, const Json &response, bool ok)
{
    // The topic and ref of the request go back with the answer, which ties the reply to it; a
    // frame without a ref gets null.
    push(str(to, "topic"), QStringLiteral("phx_reply"), Json{{"status", ok ? "ok" : "error"}, {"response", response}},
         to.value("ref", Json()));
}

std::vector<Json> FakeRealtimeServer::sentWith(const QString &event, const QString &topic)
{
    std::vector<Json> found;
    for (const Json &frame : current().sent) {
        if (str(frame, "event") == event && (topic.isEmpty() || str(frame, "topic") == topic))
            found.push_back(frame);
    }
    return found;
}

Json FakeRealtimeServer::lastSent(const QString &event, const QString &topic)
{
    const auto found = sentWith(event, topic);
    if (found.empty())
        throw std::runtime_error("no frame " + event.toStdString() + " was sent");
    return found.back();
}

void FakeRealtimeServer::acceptJoins()
{
    const auto joins = sentWith(QStringLiteral("phx_join"));
    // Starts after the joins already answered: with two answered and three sent, only index 2 gets
    // a reply.
    for (size_t i = size_t(m_answeredJoins); i < joins.size(); ++i) {
        const Json &join = joins[i];
        Json bindings = Json::array();
        for (Json binding : join["payload"]["config"]["postgres_changes"]) {
            // The counter runs on from one join to the next, so their bindings get different ids.
            binding["id"] = m_nextId++;
            bindings.push_back(binding);
        }
        reply(join, Json{{"postgres_changes", bindings}});
        if (join["payload"]["config"]["presence"]["enabled"].get<bool>())
            push(str(join, "topic"), QStringLiteral("presence_state"), Json::object());
    }
    m_answeredJoins = int(joins.size());
}

// --- timers -----------------------------------------------------------------------------------

namespace {

class FakeCall final : public backend::ScheduledCall
{
public:
    explicit FakeCall(std::weak_ptr<bool> alive)
        : m_alive(std::move(alive))
    {}
    ~FakeCall() override
    {
        // Once the entry has run and been released, the lock fails and destroying the handle does
        // nothing.
        if (auto alive = m_alive.lock())
            *alive = false;
    }

private:
    std::weak_ptr<bool> m_alive;
};

} // namespace

std::unique_ptr<backend::ScheduledCall> FakeTimers::after(int ms, std::function<void()> action)
{
    auto entry = std::make_shared<Entry>(Entry{m_now + ms, m_order++, std::move(action), true});
    m_entries.push_back(entry);
    // The handle flips the entry's flag through an aliasing pointer that shares the entry's life.
    return std::make_unique<FakeCall>(std::shared_ptr<bool>(entry, &entry->alive));
}

void FakeTimers::advance(int ms)
{
    const qint64 until = m_now + ms;
    for (;;) {
        std::erase_if(m_entries, [](const auto &e) { return !e->alive; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) {
            // Entries due at the same time run in the order they were scheduled.
            return a->due != b->due ? a->due < b->due : a->order < b->order;
        });
        if (next == m_entries.end() || (*next)->due > until)
            break;
        // This copy keeps the entry alive after the erase. It leaves the list before its action
        // runs, because the action may schedule more calls and so invalidate the iterator.
        auto entry = *next;
        m_entries.erase(next);
        // The clock stands at the due time while the action runs, so new delays count from there:
        // with advance(100), a 30 ms timer that re-arms itself runs at 30, 60 and 90.
        m_now = entry->due;
        entry->alive = false;
        auto action = std::move(entry->action);
        action();
    }
    m_now = until;
}

std::vector<int> FakeTimers::pendingDelays() const
{
    std::vector<int> delays;
    for (const auto &e : m_entries) {
        // Cancelled entries stay in the list until the next advance() removes them, so they are
        // skipped here.
        if (e->alive)
            delays.push_back(int(e->due - m_now));
    }
    std::sort(delays.begin(), delays.end());
    return delays;
}

} // namespace kavri::test
