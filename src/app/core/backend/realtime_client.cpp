/*
 * Runs channels over one shared socket with the Phoenix message protocol. subscribe() opens the
 * socket if needed, onOpened() sends the joins, and onText() routes each incoming frame by topic
 * to the channels, which match replies by ref and hand changes and presence to their callbacks. A
 * lost connection marks live channels as errored and schedules a reconnect; a channel that fails
 * on a working connection rejoins by itself. Callbacks may remove channels at any point, so lists
 * are copied before they are walked and m_client is checked again: it is null once a channel is
 * detached.
 */
#include "core/backend/realtime_client.h"

#include "core/backend/row_stream.h"
#include "core/backend/transport.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace kavri::backend {

namespace {

// A missing field, a field of another type and an empty string all give the same empty result.
QString text(const Json &value, const char *key)
{
    if (!value.is_object())
        return {};
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

Json bindingJson(const PostgresChangesFilter &filter)
{
    Json binding{{"event", filter.event.toStdString()},
                 {"schema", filter.schema.toStdString()},
                 {"table", filter.table.toStdString()}};
    // Left out when empty, so the server sees no filter instead of an empty one.
    if (!filter.filter.isEmpty())
        binding["filter"] = filter.filter.toStdString();
    return binding;
}

// A filter missing on the server's side equals an empty one here. The id is required because
// deliver() finds the binding of a change by it.
bool sameBinding(const PostgresChangesFilter &mine, const Json &server)
{
    return server.is_object() && text(server, "event") == mine.event && text(server, "schema") == mine.schema
           && text(server, "table") == mine.table && text(server, "filter") == mine.filter
           && server.contains("id") && server["id"].is_number();
}

} // namespace

QString channelStatusName(ChannelStatus status)
{
    switch (status) {
    case ChannelStatus::subscribed:
        return QStringLiteral("SUBSCRIBED");
    case ChannelStatus::closed:
        return QStringLiteral("CLOSED");
    case ChannelStatus::channelError:
        return QStringLiteral("CHANNEL_ERROR");
    case ChannelStatus::timedOut:
        return QStringLiteral("TIMED_OUT");
    }
    return {};
}

// --- channel ---------------------------------------------------------------------------------

RealtimeChannel::RealtimeChannel(RealtimeClient &client, QString topic, ChannelOptions options)
    : m_client(&client)
    , m_topic(std::move(topic))
    , m_options(std::move(options))
{
    m_presence.setHandler([this](const PresenceEvent &event) {
        // A handler may remove the channel; the list is copied for that reason.
        const auto callbacks = m_presenceCallbacks;
        // Removing the channel clears m_client, which also stops the callbacks left in the copy.
        for (const auto &[type, callback] : callbacks) {
            if (type == event.type && m_client)
                callback(event);
        }
    });
}

RealtimeChannel &RealtimeChannel::onPostgresChanges(PostgresChangesFilter filter, ChangeCallback callback)
{
    // The server learns of bindings only from the join message, so this must be called before
    // subscribe() to take effect with that join.
    m_bindings.push_back({std::move(filter), std::move(callback), std::nullopt});
    return *this;
}

RealtimeChannel &RealtimeChannel::onPresence(PresenceEventType type, PresenceCallback callback)
{
    // This flag also travels in the join message, so handlers have to be registered before
    // subscribing.
    m_options.presenceEnabled = true;
    m_presenceCallbacks.emplace_back(type, std::move(callback));
    return *this;
}

void RealtimeChannel::subscribe(StatusCallback callback)
{
    // A channel is subscribed once; a second call is ignored together with its callback.
    if (!m_client || m_subscribed)
        return;
    m_subscribed = true;
    m_status = std::move(callback);
    // Set before connecting, so the channel is already waiting for its join when onOpened() walks
    // the list.
    m_state = State::joining;
    if (m_client->isConnected())
        sendJoin();
    else
        m_client->connectSocket();
}

void RealtimeChannel::track(Json payload)
{
    push(QStringLiteral("presence"), Json{{"type", "presence"}, {"event", "track"}, {"payload", std::move(payload)}});
}

void RealtimeChannel::untrack()
{
    // Not joined: whatever waits to be tracked is dropped and nothing is sent.
    if (m_state != State::joined) {
        // Other waiting messages stay in the queue.
        std::erase_if(m_waiting, [](const auto &p) { return p.first == QLatin1String("presence"); });
        return;
    }
    push(QStringLiteral("presence"), Json{{"type", "presence"}, {"event", "untrack"}});
}

void RealtimeChannel::push(const QString &event, Json payload)
{
    if (!m_client)
        return;
    // Messages wait until the join is accepted, because they must carry the ref of a valid join.
    // onJoinReply() sends them in order.
    if (m_state != State::joined) {
        m_waiting.emplace_back(event, std::move(payload));
        return;
    }
    m_client->send(m_topic, event, payload, m_client->makeRef(), m_joinRef);
}

void RealtimeChannel::sendJoin()
{
    // A rejoin still waiting on its timer would otherwise join a second time.
    m_rejoin.reset();
    m_state = State::joining;
    // The new ref marks this join. Replies and closes that carry an older one are told apart by it
    // in handle().
    m_joinRef = m_client->makeRef();
    m_presence.resetForJoin();
    Json changes = Json::array();
    for (auto &binding : m_bindings) {
        // Ids belong to one join; the server assigns new ones in its reply.
        binding.serverId.reset();
        changes.push_back(bindingJson(binding.filter));
    }
    Json payload{{"config",
                  {{"broadcast", {{"ack", false}, {"self", false}}},
                   {"presence", {{"key", m_options.presenceKey.toStdString()}, {"enabled", m_options.presenceEnabled}}},
                   {"postgres_changes", std::move(changes)},
                   {"private", false}}},
                 {"access_token", m_client->m_token.toStdString()}};
    // The join's own ref is also its join ref, which is how the reply is recognised.
    m_client->send(m_topic, QStringLiteral("phx_join"), payload, m_joinRef, m_joinRef);
    m_joinTimeout = m_client->timers().after(m_client->m_options.pushTimeoutMs, [this] { onJoinTimeout(); });
}

void RealtimeChannel::handle(const QString &event, const Json &payload, const QString &ref)
{
    if (event == QLatin1String("phx_reply")) {
        // Replies to other pushes, and a reply that comes after the timeout, end here without
        // effect.
        if (m_state == State::joining && !ref.isEmpty() && ref == m_joinRef)
            onJoinReply(payload);
    } else if (event == QLatin1String("phx_close")) {
        // A close of an earlier join of this topic is not about this one.
        if (!ref.isEmpty() && ref != m_joinRef)
            return;
        // A channel that has already failed or closed is not reported a second time.
        if (m_state != State::joined && m_state != State::joining)
            return;
        // The join is settled, so its timeout must not fire later and report another failure.
        m_joinTimeout.reset();
        m_state = State::closed;
        report(ChannelStatus::closed);
    } else if (event == QLatin1String("phx_error")) {
        if (m_state != State::joined && m_state != State::joining)
            return;
        m_joinTimeout.reset();
        m_state = State::errored;
        report(ChannelStatus::channelError, QStringLiteral("channel error"));
        scheduleRejoin();
    } else if (event == QLatin1String("system")) {
        // An expired token: the server closes the channel next.
        if (text(payload, "status") == QLatin1String("error"))
            report(ChannelStatus::channelError, text(payload, "message"));
    } else if (m_state != State::joined) {
        return;
    } else if (event == QLatin1String("postgres_changes")) {
        deliver(payload);
    } else if (event == QLatin1String("presence_state")) {
        m_presence.applyState(payload);
    } else if (event == QLatin1String("presence_diff")) {
        m_presence.applyDiff(payload);
    }
}

void RealtimeChannel::onJoinReply(const Json &payload)
{
    m_joinTimeout.reset();
    const Json response = payload.is_object() ? payload.value("response", Json::object()) : Json::object();
    // A reply without a status counts as a refusal too.
    if (text(payload, "status") != QLatin1String("ok")) {
        m_state = State::errored;
        QString reason = text(response, "reason");
        report(ChannelStatus::channelError, reason.isEmpty() ? QStringLiteral("join refused") : reason);
        scheduleRejoin();
        return;
    }
    const Json serverBindings = response.is_object() ? response.value("postgres_changes", Json::array()) : Json::array();
    // Bindings are compared by position: the server's entry i answers filter i of the join. Extra
    // entries at the end are ignored.
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        if (!serverBindings.is_array() || i >= serverBindings.size()
            || !sameBinding(m_bindings[i].filter, serverBindings[i])) {
            // The server would deliver other changes than asked for: leave rather than mislead.
            m_client->send(m_topic, QStringLiteral("phx_leave"), Json::object(), m_client->makeRef(), m_joinRef);
            // Closed, not errored, so no rejoin follows: the same filters would be sent again.
            m_state = State::closed;
            report(ChannelStatus::channelError,
                   QStringLiteral("mismatch between server and client bindings for postgres changes"));
            return;
        }
        // Ids may come as integers or as whole doubles.
        m_bindings[i].serverId = qint64(std::llround(serverBindings[i]["id"].get<double>()));
    }
    m_state = State::joined;
    // The next failure starts again from the shortest delay.
    m_attempts = 0;
    // The queue is emptied before the subscriber is told, so what its callback pushes goes out
    // after the messages that waited.
    const auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const auto &[event, body] : waiting)
        m_client->send(m_topic, event, body, m_client->makeRef(), m_joinRef);
    report(ChannelStatus::subscribed);
}

void RealtimeChannel::onJoinTimeout()
{
    m_joinTimeout.reset();
    // The reply or a removal may have settled the channel already.
    if (m_state != State::joining || !m_client)
        return;
    // A late join must not linger on the server.
    m_client->send(m_topic, QStringLiteral("phx_leave"), Json::object(), m_client->makeRef(), m_joinRef);
    m_state = State::errored;
    report(ChannelStatus::timedOut, QStringLiteral("no answer to the join"));
    scheduleRejoin();
}

void RealtimeChannel::onConnectionLost()
{
    // Both timers belong to the lost connection. No rejoin is planned here, because onOpened()
    // joins again once the client has reconnected.
    m_joinTimeout.reset();
    m_rejoin.reset();
    if (m_state != State::joined && m_state != State::joining)
        return;
    m_state = State::errored;
    report(ChannelStatus::channelError, QStringLiteral("connection lost"));
}

void RealtimeChannel::scheduleRejoin()
{
    // report() runs just before this, and its callback may have removed the channel, so the client
    // and state are checked afresh.
    if (!m_client || m_state != State::errored || !m_client->isConnected())
        return; // a new connection joins every channel that wants it
    // The old count picks the delay, so the first failure uses step 0 of the backoff list.
    const int delay = m_client->backoff(m_attempts++);
    m_rejoin = m_client->timers().after(delay, [this] {
        m_rejoin.reset();
        // The connection may have dropped while the timer ran; then the reconnect takes care of
        // the join.
        if (m_client && m_state == State::errored && m_client->isConnected())
            sendJoin();
    });
}

void RealtimeChannel::report(ChannelStatus status, const QString &reason)
{
    // The callback may remove this channel, which drops the callback itself.
    if (auto callback = m_client ? m_status : StatusCallback())
        callback(status, reason);
}

void RealtimeChannel::deliver(const Json &payload)
{
    if (!payload.is_object() || !payload.contains("data") || !payload["data"].is_object())
        return;
    const Json &data = payload["data"];
    // One change can match several bindings. With bindings 7 and 9, ids [9] calls only the second
    // and [7, 9] calls both.
    const Json ids = payload.value("ids", Json::array());
    PostgresChange change;
    change.schema = text(data, "schema");
    change.table = text(data, "table");
    change.eventType = text(data, "type");
    change.commitTimestamp = text(data, "commit_timestamp");
    if (data.contains("record") && data["record"].is_object())
        change.record = data["record"];
    if (data.contains("old_record") && data["old_record"].is_object())
        change.oldRecord = data["old_record"];
    // A callback may remove the channel, which clears m_bindings during the walk. The copy keeps
    // the callbacks alive, and the check in the loop stops the rest.
    const auto bindings = m_bindings;
    for (const auto &binding : bindings) {
        if (!m_client)
            return;
        // Compared as doubles, because an id may arrive as 7 or as 7.0.
        const auto matches = [&](const Json &id) { return id.is_number() && id.get<double>() == double(*binding.serverId); };
        // The test for a missing id comes first, since `matches` reads the id without checking it.
        if (!binding.serverId || !ids.is_array() || std::none_of(ids.begin(), ids.end(), matches))
            continue;
        // The change carries its type in capitals, so a filter for "insert" matches "INSERT"; "*"
        // takes every type.
        if (binding.filter.event != QLatin1String("*") && binding.filter.event.toUpper() != change.eventType)
            continue;
        binding.callback(change);
    }
}

void RealtimeChannel::detach()
{
    // The caller may still hold the channel. Without a client, later calls to subscribe() and
    // push() do nothing.
    m_client = nullptr;
    // Dropping the callbacks also releases whatever they captured.
    m_status = {};
    m_bindings.clear();
    m_presenceCallbacks.clear();
    m_waiting.clear();
    m_joinTimeout.reset();
    m_rejoin.reset();
    m_state = State::closed;
}

// --- client ----------------------------------------------------------------------------------

RealtimeClient::RealtimeClient(QUrl socketUrl, QString apiKey, RequestContext *rest, RealtimeOptions options)
    : m_url(std::move(socketUrl))
    , m_apiKey(std::move(apiKey))
    , m_rest(rest)
    , m_options(std::move(options))
    , m_token(m_apiKey)
{
    // Defaults are filled in once, so the rest of the client uses these options without checking
    // them.
    if (!m_options.socketFactory)
        m_options.socketFactory = &makeWebSocket;
    if (!m_options.timers)
        m_options.timers = makeQtTimers();
    // backoff() needs at least one step; with none, its last index would wrap around.
    if (m_options.backoffMs.empty())
        m_options.backoffMs = {1'000};
}

RealtimeClient::~RealtimeClient()
{
    // Streams and channels can outlive the client in their holders' hands, so each is cut loose
    // before the client's members go.
    for (const auto &weak : m_streams) {
        if (auto stream = weak.lock())
            stream->detach();
    }
    for (const auto &channel : m_channels)
        channel->detach();
    m_channels.clear();
    disconnectSocket();
}

std::shared_ptr<RealtimeChannel> RealtimeClient::channel(const QString &name, ChannelOptions options)
{
    // Names are not checked for duplicates: two channels of one name share a topic, and onText()
    // offers each frame to both.
    auto channel = std::make_shared<RealtimeChannel>(*this, QStringLiteral("realtime:") + name, std::move(options));
    m_channels.push_back(channel);
    return channel;
}

void RealtimeClient::removeChannel(const std::shared_ptr<RealtimeChannel> &channel)
{
    const auto it = std::find(m_channels.begin(), m_channels.end(), channel);
    if (it == m_channels.end())
        return;
    // The leave has to go out before detach(), which closes the state this condition looks at.
    if (isConnected() && (channel->m_state == RealtimeChannel::State::joined
                          || channel->m_state == RealtimeChannel::State::joining))
        send(channel->m_topic, QStringLiteral("phx_leave"), Json::object(), makeRef(), channel->m_joinRef);
    channel->detach();
    m_channels.erase(it);
    // No channel needs the connection any more; the next subscribe() opens a new one.
    if (m_channels.empty())
        disconnectSocket();
}

std::shared_ptr<RowStream> RealtimeClient::stream(RowStreamQuery query, RowStreamHandlers handlers)
{
    if (!m_rest)
        throw std::logic_error("this realtime client has no REST service for row streams");
    auto stream = std::make_shared<RowStream>(*this, std::move(query), std::move(handlers));
    // The running number keeps topics apart when one table is streamed twice: the third stream on
    // "orders" in "public" could be named "public:orders:3".
    ++m_streamCount;
    // The client keeps only weak references, so the caller's pointer decides how long a stream
    // lives. Ended ones are cleared out whenever a new one is made.
    std::erase_if(m_streams, [](const auto &weak) { return weak.expired(); });
    m_streams.push_back(stream);
    stream->start(QStringLiteral("%1:%2:%3").arg(stream->m_query.schema, stream->m_query.table).arg(m_streamCount));
    return stream;
}

void RealtimeClient::setAuth(const QString &accessToken)
{
    if (accessToken == m_token)
        return;
    // Stored even while offline, because the next join sends the stored token.
    m_token = accessToken;
    if (!isConnected())
        return;
    for (const auto &channel : m_channels) {
        if (channel->isJoined())
            send(channel->m_topic, QStringLiteral("access_token"),
                 Json{{"access_token", m_token.toStdString()}}, makeRef(), channel->m_joinRef);
    }
}

void RealtimeClient::connectSocket()
{
    // A socket that is still connecting counts too, so several channels subscribing at once share
    // it.
    if (m_socket)
        return;
    // Connecting now replaces a reconnect that was still waiting.
    m_reconnect.reset();
    m_connection = Connection::connecting;
    m_socket = m_options.socketFactory();
    RealtimeSocket::Handlers handlers;
    handlers.opened = [this] { onOpened(); };
    handlers.textReceived = [this](const QString &frame) { onText(frame); };
    handlers.closed = [this] { onConnectionLost(); };
    // The API key identifies the project on the handshake, while the session's token travels in
    // each join.
    m_socket->open(m_url, {{"apikey", m_apiKey.toUtf8()}}, std::move(handlers));
}

void RealtimeClient::disconnectSocket()
{
    m_heartbeat.reset();
    m_reconnect.reset();
    m_pendingHeartbeat.clear();
    m_reconnectAttempts = 0;
    m_connection = Connection::closed;
    // Moved out first, so m_socket is already empty while close() runs.
    if (auto socket = std::move(m_socket))
        socket->close(1000, QString());
}

void RealtimeClient::onOpened()
{
    m_connection = Connection::open;
    // A connection that opened ends the series of failures, so the next loss waits only the first
    // delay.
    m_reconnectAttempts = 0;
    m_pendingHeartbeat.clear();
    // The first heartbeat is due one full interval after opening; each one then schedules the
    // next.
    m_heartbeat = timers().after(m_options.heartbeatIntervalMs, [this] { heartbeat(); });
    const auto channels = m_channels;
    for (const auto &channel : channels) {
        if (channel->m_client && channel->wantsJoin())
            channel->sendJoin();
    }
}

void RealtimeClient::heartbeat()
{
    // A heartbeat sent at one tick is judged at the next, so the server has one whole interval to
    // answer.
    if (!m_pendingHeartbeat.isEmpty()) {
        // The last one was never answered: the connection is as good as gone.
        if (m_socket)
            m_socket->close(1000, QStringLiteral("heartbeat timeout"));
        onConnectionLost();
        return;
    }
    // Stored before sending, as onText() clears it only when a reply carries this same ref.
    m_pendingHeartbeat = makeRef();
    send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), Json::object(), m_pendingHeartbeat, QString());
    m_heartbeat = timers().after(m_options.heartbeatIntervalMs, [this] { heartbeat(); });
}

void RealtimeClient::onConnectionLost()
{
    // The socket is dropped later: this may run inside one of its own handlers.
    if (auto socket = std::move(m_socket)) {
        socket->close(1000, QString());
        m_closedSockets.push_back(std::move(socket));
        // A zero delay runs this from the event loop, after the handler that led here has
        // returned.
        m_sweep = timers().after(0, [this] {
            m_sweep.reset();
            m_closedSockets.clear();
        });
    }
    m_heartbeat.reset();
    m_pendingHeartbeat.clear();
    m_connection = Connection::closed;
    // Channels are told only after the client's own state is closed, so anything their callbacks
    // send is not written to the old socket.
    const auto channels = m_channels;
    for (const auto &channel : channels)
        channel->onConnectionLost();
    if (m_channels.empty())
        return;
    // If a callback has already opened a new socket, connectSocket() returns at once when this
    // fires.
    m_reconnect = timers().after(backoff(m_reconnectAttempts++), [this] {
        m_reconnect.reset();
        connectSocket();
    });
}

void RealtimeClient::onText(const QString &frameText)
{
    Json frame;
    try {
        frame = parseJson(frameText.toUtf8());
    } catch (const JsonFormatError &) {
        return; // not a frame of the protocol
    }
    if (!frame.is_object())
        return;
    const QString topic = text(frame, "topic");
    const QString event = text(frame, "event");
    const QString ref = text(frame, "ref");
    const Json payload = frame.value("payload", Json::object());
    // This topic belongs to the connection itself. A reply to any heartbeat but the pending one is
    // ignored.
    if (topic == QLatin1String("phoenix")) {
        if (event == QLatin1String("phx_reply") && !ref.isEmpty() && ref == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    const auto channels = m_channels;
    for (const auto &channel : channels) {
        // An earlier channel's callback may have removed this one while the copy was being walked.
        if (channel->m_client && channel->m_topic == topic)
            channel->handle(event, payload, ref);
    }
}

QString RealtimeClient::makeRef()
{
    // One counter serves heartbeats, joins and pushes on all channels, so a ref names one message
    // of this client.
    return QString::number(++m_ref);
}

void RealtimeClient::send(const QString &topic, const QString &event, const Json &payload, const QString &ref,
                          const QString &joinRef)
{
    // Nothing is queued here: a frame for a closed connection is dropped. Messages worth keeping
    // wait in the channel.
    if (!m_socket || m_connection != Connection::open)
        return;
    Json frame{{"topic", topic.toStdString()}, {"event", event.toStdString()}, {"payload", payload},
               {"ref", ref.toStdString()}};
    // Heartbeats belong to no channel and go out without it.
    if (!joinRef.isEmpty())
        frame["join_ref"] = joinRef.toStdString();
    m_socket->sendText(QString::fromStdString(frame.dump()));
}

int RealtimeClient::backoff(int attempt) const
{
    const auto &steps = m_options.backoffMs;
    // Attempts past the end stay on the last step: with {1000, 2000, 5000}, attempts 0, 1, 2 and 7
    // wait 1000, 2000, 5000 and 5000 ms.
    return steps[std::min<size_t>(size_t(std::max(attempt, 0)), steps.size() - 1)];
}

} // namespace kavri::backend
