#pragma once

#include "core/backend/json.h"
#include "core/backend/realtime_auth.h"
#include "core/backend/realtime_presence.h"
#include "core/backend/realtime_socket.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kavri::backend {

class RealtimeClient;
class RequestContext;
class RowStream;
struct RowStreamQuery;
struct RowStreamHandlers;

// What a channel's subscriber hears about its join.
enum class ChannelStatus { subscribed, closed, channelError, timedOut };
// "SUBSCRIBED", "CLOSED", "CHANNEL_ERROR", "TIMED_OUT", as the official clients name them.
QString channelStatusName(ChannelStatus status);

// A channel failed (the server's reason, a lost connection, a join without answer).
class RealtimeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Which row changes a channel receives: one table of a schema, optionally one filter
// ("column=eq.value").
struct PostgresChangesFilter
{
    QString event = QStringLiteral("*"); // "*", "INSERT", "UPDATE" or "DELETE"
    QString schema = QStringLiteral("public");
    QString table;
    QString filter;
};

struct PostgresChange
{
    QString schema;
    QString table;
    QString eventType; // INSERT, UPDATE or DELETE
    QString commitTimestamp;
    Json record = Json::object();    // the row after an insert or update
    Json oldRecord = Json::object(); // before an update or delete (maybe only its key)
};

struct ChannelOptions
{
    QString presenceKey;         // empty: the server picks one per join
    bool presenceEnabled = false; // also on once a presence handler is added
};

struct RealtimeOptions
{
    RealtimeSocketFactory socketFactory;     // the program's WebSocket when empty
    std::shared_ptr<RealtimeTimers> timers;  // Qt timers when empty
    int heartbeatIntervalMs = 25'000;
    int pushTimeoutMs = 10'000;
    std::vector<int> backoffMs{1'000, 2'000, 5'000, 10'000}; // the last one repeats
};

// One topic on the realtime connection. Made by RealtimeClient::channel(); handlers are added
// before subscribe(). All callbacks run on the client's thread; none runs after removeChannel().
class RealtimeChannel
{
public:
    using StatusCallback = std::function<void(ChannelStatus status, const QString &reason)>;
    using ChangeCallback = std::function<void(const PostgresChange &change)>;
    using PresenceCallback = std::function<void(const PresenceEvent &event)>;

    RealtimeChannel(RealtimeClient &client, QString topic, ChannelOptions options);

    const QString &topic() const { return m_topic; }
    bool isJoined() const { return m_state == State::joined; }

    RealtimeChannel &onPostgresChanges(PostgresChangesFilter filter, ChangeCallback callback);
    RealtimeChannel &onPresence(PresenceEventType type, PresenceCallback callback);

    // Joins now, and again after every loss of the channel or the connection; each successful
    // join reports subscribed.
    void subscribe(StatusCallback callback = {});

    // Presence of this client on the channel; sent once joined. Results are not reported.
    void track(Json payload);
    void untrack();
    const PresenceState &presenceState() const { return m_presence.state(); }

private:
    friend class RealtimeClient;
    enum class State { idle, joining, joined, errored, closed };

    struct Binding
    {
        PostgresChangesFilter filter;
        ChangeCallback callback;
        std::optional<qint64> serverId;
    };

    bool wantsJoin() const { return m_subscribed && (m_state == State::joining || m_state == State::errored); }
    void sendJoin();
    void handle(const QString &event, const Json &payload, const QString &ref);
    void onJoinReply(const Json &payload);
    void onJoinTimeout();
    void onConnectionLost();
    void scheduleRejoin();
    void push(const QString &event, Json payload);
    void report(ChannelStatus status, const QString &reason = QString());
    void deliver(const Json &payload);
    void detach();

    RealtimeClient *m_client;
    QString m_topic;
    ChannelOptions m_options;
    State m_state = State::idle;
    bool m_subscribed = false;
    QString m_joinRef;
    std::vector<Binding> m_bindings;
    std::vector<std::pair<PresenceEventType, PresenceCallback>> m_presenceCallbacks;
    std::vector<std::pair<QString, Json>> m_waiting; // pushes made before the join
    StatusCallback m_status;
    PresenceTracker m_presence;
    std::unique_ptr<ScheduledCall> m_joinTimeout;
    std::unique_ptr<ScheduledCall> m_rejoin;
    int m_attempts = 0;
};

// The realtime connection of one backend client: one socket, opened with the first subscribed
// channel and closed with the last removed one. It keeps itself alive: a heartbeat every
// interval, a reconnect with back-off when the connection is lost (an unanswered heartbeat counts),
// and every channel joined again. The access token is sent with each join and pushed to every
// joined channel when it changes.
class RealtimeClient : public RealtimeAuth
{
public:
    // `rest` answers the row streams' snapshots; it may be null when no stream is used.
    RealtimeClient(QUrl socketUrl, QString apiKey, RequestContext *rest, RealtimeOptions options = {});
    ~RealtimeClient() override;

    RealtimeClient(const RealtimeClient &) = delete;
    RealtimeClient &operator=(const RealtimeClient &) = delete;

    // A channel on topic "realtime:<name>".
    std::shared_ptr<RealtimeChannel> channel(const QString &name, ChannelOptions options = {});
    // Leaves the channel (phx_leave) and forgets it: no callback of it runs again.
    void removeChannel(const std::shared_ptr<RealtimeChannel> &channel);
    const std::vector<std::shared_ptr<RealtimeChannel>> &channels() const { return m_channels; }

    // The whole current list of a table's rows (with one optional eq filter), kept up to date by
    // row changes and loaded again after every join. Dropping or cancelling the stream leaves its
    // channel.
    std::shared_ptr<RowStream> stream(RowStreamQuery query, RowStreamHandlers handlers);

    // RealtimeAuth
    void setAuth(const QString &accessToken) override;
    const QString &accessToken() const { return m_token; }

    bool isConnected() const { return m_connection == Connection::open; }

private:
    friend class RealtimeChannel;
    friend class RowStream;
    enum class Connection { closed, connecting, open };

    void connectSocket();
    void disconnectSocket();
    void onOpened();
    void onText(const QString &text);
    void onConnectionLost();
    void heartbeat();
    QString makeRef();
    void send(const QString &topic, const QString &event, const Json &payload, const QString &ref,
              const QString &joinRef);
    int backoff(int attempt) const;
    RealtimeTimers &timers() { return *m_options.timers; }

    QUrl m_url;
    QString m_apiKey;
    RequestContext *m_rest;
    RealtimeOptions m_options;
    QString m_token;
    std::vector<std::shared_ptr<RealtimeChannel>> m_channels;
    std::unique_ptr<RealtimeSocket> m_socket;
    Connection m_connection = Connection::closed;
    quint64 m_ref = 0;
    QString m_pendingHeartbeat;
    std::unique_ptr<ScheduledCall> m_heartbeat;
    std::unique_ptr<ScheduledCall> m_reconnect;
    std::vector<std::unique_ptr<RealtimeSocket>> m_closedSockets;
    std::unique_ptr<ScheduledCall> m_sweep;
    int m_reconnectAttempts = 0;
    int m_streamCount = 0;
    std::vector<std::weak_ptr<RowStream>> m_streams; // told when this client goes first
};

} // namespace kavri::backend
