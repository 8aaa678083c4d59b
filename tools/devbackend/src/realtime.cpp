/*
 * Relays database changes, broadcasts and presence to WebSocket clients that have joined topics.
 * accept checks each opened socket and wraps it in a Connection, whose frames go through onFrame
 * to join, presence, broadcast or a leave. On the other side a PostgreSQL notification wakes
 * readNotifications, processChanges fetches the rows, and deliver sends each one to the channels
 * whose bindings, token and read rights allow it. The shared state is m_connections and the
 * channels in each Connection; it is used without locks on the HTTP server's thread, where the
 * service's own queries run as well.
 */
#include "realtime.h"

#include "http_util.h"
#include "jwt.h"
#include "realtime_filter.h"
#include "realtime_wire.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <optional>

namespace kavri::devbackend {

namespace {

constexpr int kIdleTimeoutMs = 60'000;
constexpr int kListenRetryMs = 1'000;
const char kNotifyChannel[] = "kavri_realtime";

// One postgres_changes subscription of a channel. "*" in event, schema or table matches anything,
// and id is what the client gets back to tell which of its subscriptions a change belongs to.
struct Binding {
    qint64 id = 0;
    QString event;
    QString schema;
    QString table;
    QJsonValue filterText;  // echoed back exactly as sent (absent stays absent)
    std::optional<RealtimeFilter> filter;
};

// One joined topic on one socket. It exists only while joined: join stores it in
// Connection::channels and closeChannel or drop removes it, so a socket has at most one entry per
// topic.
struct Channel {
    QString topic;
    QString name;     // topic without "realtime:"
    QString joinRef;
    QList<Binding> bindings;
    QString presenceKey;
    bool presenceEnabled = true;
    bool broadcastSelf = false;
    bool broadcastAck = false;
    RequestRole role;
    qint64 tokenExpiry = 0;             // 0: no expiry (the bare key)
    std::optional<QJsonObject> tracked;  // this channel's presence meta (with phx_ref)
};

struct Change {
    QString schema;
    QString table;
    QString type;
    QJsonObject record;
    QJsonObject oldRecord;
    QJsonArray columns;
    QString commitTimestamp;
};

class RealtimeService;

// A socket with its joined channels. It is a child of the service and is deleted by drop through
// deleteLater; the socket callbacks hold it in a QPointer for that reason.
class Connection : public QObject
{
public:
    Connection(std::unique_ptr<QWebSocket> socket, RealtimeProtocol protocol, QObject *parent)
        : QObject(parent), protocol(protocol), m_socket(std::move(socket))
    {
        // Parent and unique_ptr both own the socket, which works because members are destroyed
        // before the QObject base: the socket leaves the child list before the base deletes its
        // children.
        m_socket->setParent(this);
        m_idle.setSingleShot(true);
        m_idle.setInterval(kIdleTimeoutMs);
    }

    QWebSocket *socket() const { return m_socket.get(); }

    void send(const RealtimeFrame &frame)
    {
        m_socket->sendTextMessage(QString::fromUtf8(encodeRealtimeText(protocol, frame)));
    }
    // A message on a topic; 2.0.0 frames carry the channel's join ref unless one is given.
    void push(const QString &topic, const QString &event, const QJsonObject &payload,
              const QJsonValue &ref = QJsonValue::Null, std::optional<QJsonValue> joinRef = std::nullopt)
    {
        RealtimeFrame frame;
        frame.topic = topic;
        frame.event = event;
        frame.payload = payload;
        frame.ref = ref;
        // A given join ref is sent as it is, even null. closeChannel and a failed join need that,
        // since the topic is not in channels at that moment.
        if (joinRef) {
            frame.joinRef = *joinRef;
        } else {
            auto it = channels.find(topic);
            if (it != channels.end() && !it->second.joinRef.isEmpty())
                frame.joinRef = it->second.joinRef;
        }
        send(frame);
    }
    void reply(const QString &topic, const QJsonValue &ref, bool ok, const QJsonObject &response,
               std::optional<QJsonValue> joinRef = std::nullopt)
    {
        push(topic, QStringLiteral("phx_reply"),
             QJsonObject{{QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("error")},
                         {QStringLiteral("response"), response}},
             ref, joinRef);
    }
    // A relayed broadcast: binary for 2.0.0 where the message allows it. Raw bytes have no JSON
    // form, so a 1.0.0 socket does not get them.
    bool sendBroadcast(const RealtimeFrame &frame)
    {
        // When the message has no binary form, this falls through to text, unless it holds raw
        // bytes.
        if (protocol == RealtimeProtocol::V2) {
            if (const auto binary = encodeRealtimeBroadcast(frame)) {
                m_socket->sendBinaryMessage(*binary);
                return true;
            }
        }
        if (frame.bytes)
            return false;
        // The refs belong to the sender's join and would mean nothing to the receivers, so the
        // copy goes out without them.
        RealtimeFrame text = frame;
        text.joinRef = QJsonValue::Null;
        text.ref = QJsonValue::Null;
        send(text);
        return true;
    }

    const RealtimeProtocol protocol;
    std::map<QString, Channel> channels;
    QTimer m_idle;

private:
    std::unique_ptr<QWebSocket> m_socket;
};

QString newPhxRef()
{
    // Twelve bytes are three 32-bit random values and encode to 16 characters without padding, so
    // a ref is 17 characters with its F.
    QByteArray bytes(12, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 3);
    return QStringLiteral("F") + QString::fromLatin1(base64Url(bytes));
}

struct TokenCheck {
    bool ok = false;
    RequestRole role;
    qint64 expiry = 0;
    QString reason;
};

class RealtimeService : public QObject
{
public:
    // Being a child of the server ties the service to its lifetime. startListening is tried at
    // once; if it fails, m_retry calls it again after a second, and so on until it works.
    explicit RealtimeService(ServerContext &context) : QObject(context.server), m_context(context)
    {
        connect(context.server, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
            // One signal may stand for several waiting sockets, so the queue is emptied.
            while (m_context.server->hasPendingWebSocketConnections())
                accept(m_context.server->nextPendingWebSocketConnection());
        });
        m_retry.setSingleShot(true);
        m_retry.setInterval(kListenRetryMs);
        connect(&m_retry, &QTimer::timeout, this, [this] { startListening(); });
        startListening();
    }

    ~RealtimeService() override { stopListening(); }

private:
    // --- connections ------------------------------------------------------------------------

    void accept(std::unique_ptr<QWebSocket> socket)
    {
        if (!socket)
            return;
        const QUrl url = socket->requestUrl();
        const QUrlQuery query(url);
        // Browsers cannot set their own headers on a WebSocket, so the key is looked for in the
        // query first.
        QByteArray key = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
        if (key.isEmpty())
            key = socket->request().rawHeader("apikey");
        const auto protocol = realtimeProtocolFor(query.queryItemValue(QStringLiteral("vsn")));
        QString refusal;
        QString path = url.path();
        while (path.endsWith(u'/'))
            path.chop(1);
        if (path != u"/realtime/v1/websocket")
            refusal = QStringLiteral("Not found");
        else if (key.isEmpty())
            refusal = QStringLiteral("API key is missing");
        else if (!constantTimeEquals(key, m_context.config.publishableKey)
                 && (m_context.config.serviceRoleKey.isEmpty()
                     || !constantTimeEquals(key, m_context.config.serviceRoleKey)))
            refusal = QStringLiteral("Invalid API key");
        else if (!protocol)
            refusal = QStringLiteral("Unsupported protocol version");  // refused before the upgrade already
        if (!refusal.isEmpty()) {
            // The upgrade has already happened here, so the refusal is a close frame, not an HTTP status.
            logLine(QStringLiteral("WS %1 refused: %2").arg(path, refusal));
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, refusal);
            // Deleted later by the event loop and not by the unique_ptr at return, so that the
            // closing can still run its course.
            socket.release()->deleteLater();
            return;
        }
        logLine(QStringLiteral("WS %1 101").arg(path));

        auto *conn = new Connection(std::move(socket), *protocol, this);
        m_connections << conn;
        QPointer<Connection> guard(conn);
        connect(conn->socket(), &QWebSocket::textMessageReceived, conn, [this, guard](const QString &text) {
            if (!guard)
                return;
            // Restarted before decoding, so a frame that cannot be read still counts as a sign of
            // life.
            guard->m_idle.start();
            QString error;
            if (const auto frame = decodeRealtimeText(guard->protocol, text.toUtf8(), &error))
                onFrame(guard, *frame);
            else
                logLine(QStringLiteral("WS realtime: ignored %1").arg(error));
        });
        connect(conn->socket(), &QWebSocket::binaryMessageReceived, conn, [this, guard](const QByteArray &data) {
            if (!guard)
                return;
            guard->m_idle.start();
            QString error;
            std::optional<RealtimeFrame> frame;
            if (guard->protocol == RealtimeProtocol::V2)
                frame = decodeRealtimeBinary(data, &error);
            else
                error = QStringLiteral("a binary frame (the socket speaks 1.0.0)");
            if (frame)
                onFrame(guard, *frame);
            else
                logLine(QStringLiteral("WS realtime: ignored %1").arg(error));
        });
        // Dropped from the event loop: a write may report the disconnect while the channels are walked.
        connect(conn->socket(), &QWebSocket::disconnected, conn, [this, guard] {
            QTimer::singleShot(0, this, [this, guard] {
                if (guard)
                    drop(guard);
            });
        });
        connect(&conn->m_idle, &QTimer::timeout, conn, [guard] {
            if (guard)
                guard->socket()->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("heartbeat timeout"));
        });
        conn->m_idle.start();
    }

    // Removed from m_connections first, so a second call returns at once and the leave messages do
    // not go to this socket. The channels must stay until the loop ends, because untrack looks
    // them up in the connection; the loop walks a copy.
    void drop(Connection *conn)
    {
        if (!m_connections.removeOne(conn))
            return;
        // Leaving the channels tells the others that this socket's presences are gone.
        const auto topics = conn->channels;
        for (const auto &[topic, channel] : topics)
            untrack(conn, topic, false);
        conn->channels.clear();
        conn->deleteLater();
    }

    // An empty token or the publishable key gives anon without expiry; anything else must be a
    // signed token with role and exp. Unlike checkCaller, which keeps the default skew of 30
    // seconds, this passes 0, so a token counts as expired in the very second its exp names. The
    // expiry is handed on because a channel outlives this check: deliver compares it again when a
    // change is due.
    TokenCheck checkToken(const QString &token) const
    {
        TokenCheck c;
        const QByteArray bytes = token.toUtf8();
        if (bytes.isEmpty() || constantTimeEquals(bytes, m_context.config.publishableKey)) {
            c.ok = true;
            c.role.role = QStringLiteral("anon");
            c.role.claims = QJsonObject{{QStringLiteral("role"), QStringLiteral("anon")}};
            return c;
        }
        const auto check = verifyJwt(bytes, m_context.config.jwtSecret, -1, 0);
        if (!check.ok) {
            c.reason = check.error == u"JWT expired" ? QStringLiteral("Token has expired")
                                                     : QStringLiteral("Invalid JWT: ") + check.error;
            return c;
        }
        if (!check.claims.value(u"role").isString() || !check.claims.value(u"exp").isDouble()) {
            c.reason = QStringLiteral("Fields `role` and `exp` are required in JWT");
            return c;
        }
        const auto role = check.claims.value(u"role").toString();
        if (role != u"anon" && role != u"authenticated" && role != u"service_role") {
            c.reason = QStringLiteral("Invalid JWT: unknown role");
            return c;
        }
        c.ok = true;
        c.role.role = role;
        c.role.claims = check.claims;
        c.expiry = qint64(check.claims.value(u"exp").toDouble());
        return c;
    }

    // Sorts a decoded frame by topic, then by event. Only the phoenix topic and phx_join work
    // without a joined channel; everything else is looked up by topic first, and an access_token
    // for an unknown topic is dropped without an answer.
    void onFrame(Connection *conn, const RealtimeFrame &frame)
    {
        const QString &topic = frame.topic;
        const QString &event = frame.event;
        const QJsonValue &ref = frame.ref;
        const QJsonObject &payload = frame.payload;

        if (topic == u"phoenix") {
            if (event == u"heartbeat")
                conn->reply(topic, ref, true, {}, frame.joinRef);
            return;
        }
        if (event == u"phx_join") {
            // The join ref names this join in later frames; a frame that carries none uses its
            // message ref for it.
            const QJsonValue joinRef = frame.joinRef.isString() ? frame.joinRef : ref;
            join(conn, topic, payload, ref, joinRef.toString());
            return;
        }
        auto it = conn->channels.find(topic);
        if (it == conn->channels.end()) {
            if (event != u"access_token")
                conn->reply(topic, ref, false, QJsonObject{{QStringLiteral("reason"), QStringLiteral("unmatched topic")}},
                            frame.joinRef);
            return;
        }
        Channel &channel = it->second;
        if (event == u"phx_leave") {
            // The reply goes first, because push takes the join ref from the channel that
            // closeChannel removes.
            conn->reply(topic, ref, true, {});
            closeChannel(conn, topic);
        } else if (event == u"access_token") {
            // A new token changes the rights of this channel only; other topics on the socket keep
            // theirs. A token that fails ends the channel, while an absent or empty one turns it
            // into an anon channel.
            const auto check = checkToken(payload.value(u"access_token").toString());
            if (!check.ok) {
                expire(conn, topic, check.reason);
                return;
            }
            channel.role = check.role;
            channel.tokenExpiry = check.expiry;
        } else if (event == u"presence") {
            presence(conn, channel, payload, ref);
        } else if (event == u"broadcast") {
            broadcast(conn, channel, frame);
        } else {
            conn->reply(topic, ref, false, QJsonObject{{QStringLiteral("reason"), QStringLiteral("unknown event")}});
        }
    }

    // --- join / leave ------------------------------------------------------------------------

    void join(Connection *conn, const QString &topic, const QJsonObject &payload, const QJsonValue &ref,
              const QString &joinRef)
    {
        // The join ref is passed along by hand, as the channel is not stored yet.
        auto fail = [&](const QString &reason) {
            conn->reply(topic, ref, false, QJsonObject{{QStringLiteral("reason"), reason}},
                        joinRef.isEmpty() ? QJsonValue() : QJsonValue(joinRef));
        };
        // The prefix "realtime:" is 9 characters, so a topic of exactly 9 has no name. For
        // "realtime:orders" the name is "orders".
        if (!topic.startsWith(u"realtime:") || topic.size() == 9) {
            fail(QStringLiteral("UnknownTopic: topics start with realtime:"));
            return;
        }
        // The same topic joined twice: the older channel is closed first.
        if (conn->channels.count(topic))
            closeChannel(conn, topic);

        const auto check = checkToken(payload.value(u"access_token").toString());
        if (!check.ok) {
            fail(QStringLiteral("InvalidJWTToken: ") + check.reason);
            return;
        }
        const auto config = payload.value(u"config").toObject();
        // The whole configuration is read into this local channel and stored only when everything
        // holds, so a failed join leaves no half-made channel behind. An earlier channel on the
        // same topic was closed above and stays closed even if this join fails.
        Channel channel;
        channel.topic = topic;
        channel.name = topic.mid(9);
        channel.joinRef = joinRef;
        channel.role = check.role;
        channel.tokenExpiry = check.expiry;
        const auto presenceConfig = config.value(u"presence").toObject();
        channel.presenceKey = presenceConfig.value(u"key").toString();
        // Without a key of its own a channel gets a random one, so its presence is not merged with
        // another client's.
        if (channel.presenceKey.isEmpty())
            channel.presenceKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        channel.presenceEnabled = presenceConfig.value(u"enabled").toBool(true);
        const auto broadcastConfig = config.value(u"broadcast").toObject();
        channel.broadcastSelf = broadcastConfig.value(u"self").toBool(false);
        channel.broadcastAck = broadcastConfig.value(u"ack").toBool(false);

        QJsonArray replyBindings;
        const auto changes = config.value(u"postgres_changes");
        // Absent and null both mean no subscriptions; any other value that is not an array fails
        // the join.
        if (!changes.isUndefined() && !changes.isNull() && !changes.isArray()) {
            fail(QStringLiteral("Unable to subscribe to changes: postgres_changes must be an array"));
            return;
        }
        for (const auto &v : changes.toArray()) {
            const auto b = v.toObject();
            Binding binding;
            // Upper case here, to compare with the types in Change; the echo further down keeps
            // the client's spelling.
            binding.event = b.value(u"event").toString(QStringLiteral("*")).toUpper();
            binding.schema = b.value(u"schema").toString(QStringLiteral("public"));
            binding.table = b.value(u"table").toString(QStringLiteral("*"));
            binding.filterText = b.value(u"filter");
            static const QStringList events = {QStringLiteral("*"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                               QStringLiteral("DELETE")};
            bool ok = v.isObject() && events.contains(binding.event);
            // An empty or null filter means none. A filter that is not text, or that does not
            // parse, fails the whole join, earlier bindings included.
            if (ok && binding.filterText.isString() && !binding.filterText.toString().isEmpty()) {
                RealtimeFilter f;
                ok = RealtimeFilter::parse(binding.filterText.toString(), &f);
                binding.filter = f;
            } else if (ok && !binding.filterText.isUndefined() && !binding.filterText.isNull()
                       && !binding.filterText.isString()) {
                ok = false;
            }
            if (!ok) {
                fail(QStringLiteral("Unable to subscribe to changes with given parameters. Please check Realtime is "
                                    "enabled for the given connect parameters: [schema: %1, table: %2, filters: %3]")
                         .arg(binding.schema, binding.table, binding.filterText.toString()));
                return;
            }
            // From 1 to 134217727, small enough for a JSON number to hold exactly.
            binding.id = QRandomGenerator::global()->bounded(1, 1 << 27);
            channel.bindings << binding;
            QJsonObject echo{{QStringLiteral("id"), double(binding.id)},
                             {QStringLiteral("event"), b.value(u"event").toString(QStringLiteral("*"))},
                             {QStringLiteral("schema"), binding.schema},
                             {QStringLiteral("table"), binding.table}};
            if (!binding.filterText.isUndefined())
                echo.insert(QStringLiteral("filter"), binding.filterText);
            replyBindings.append(echo);
        }

        const bool hasChanges = !channel.bindings.isEmpty();
        const bool presenceEnabled = channel.presenceEnabled;
        const QString name = channel.name;
        // Stored before the reply, so that push finds the join ref. The client then sees the
        // reply, the system message and presence_state in that order.
        conn->channels[topic] = channel;
        conn->reply(topic, ref, true, QJsonObject{{QStringLiteral("postgres_changes"), replyBindings}});
        if (hasChanges) {
            conn->push(topic, QStringLiteral("system"),
                       QJsonObject{{QStringLiteral("message"), QStringLiteral("Subscribed to PostgreSQL")},
                                   {QStringLiteral("status"), QStringLiteral("ok")},
                                   {QStringLiteral("extension"), QStringLiteral("postgres_changes")},
                                   {QStringLiteral("channel"), name}});
        }
        // The joiner gets everyone already tracked on the topic; later changes reach it as
        // presence_diff.
        if (presenceEnabled)
            conn->push(topic, QStringLiteral("presence_state"), presenceState(topic));
    }

    // Leaves a channel: presences go, then phx_close with the join's ref.
    void closeChannel(Connection *conn, const QString &topic)
    {
        auto it = conn->channels.find(topic);
        if (it == conn->channels.end())
            return;
        // untrack must run while the channel is still in the map, and the join ref is copied out
        // before erase makes the iterator invalid.
        untrack(conn, topic, false);
        const QString joinRef = it->second.joinRef;
        conn->channels.erase(it);
        const QJsonValue ref = joinRef.isEmpty() ? QJsonValue() : QJsonValue(joinRef);
        conn->push(topic, QStringLiteral("phx_close"), {}, ref, ref);
    }

    // Tells the client why before closing, since phx_close carries no reason. The socket itself
    // and its other topics stay open.
    void expire(Connection *conn, const QString &topic, const QString &reason)
    {
        auto it = conn->channels.find(topic);
        if (it == conn->channels.end())
            return;
        conn->push(topic, QStringLiteral("system"),
                   QJsonObject{{QStringLiteral("message"), reason},
                               {QStringLiteral("status"), QStringLiteral("error")},
                               {QStringLiteral("extension"), QStringLiteral("system")},
                               {QStringLiteral("channel"), it->second.name}});
        closeChannel(conn, topic);
    }

    // --- presence -----------------------------------------------------------------------------

    QJsonObject presenceState(const QString &topic) const
    {
        // Collects the tracked metas of all sockets on the topic, grouped by presence key. Two
        // tabs tracking under "u1" give one entry, {"u1": {"metas": [first, second]}}.
        QJsonObject state;
        for (const auto *conn : m_connections) {
            auto it = conn->channels.find(topic);
            if (it == conn->channels.end() || !it->second.tracked)
                continue;
            auto entry = state.value(it->second.presenceKey).toObject();
            auto metas = entry.value(u"metas").toArray();
            metas.append(*it->second.tracked);
            entry.insert(QStringLiteral("metas"), metas);
            state.insert(it->second.presenceKey, entry);
        }
        return state;
    }

    // Goes to every socket on the topic, the one that caused it included; untrack has its own loop
    // for the case where that one is left out.
    void pushDiff(const QString &topic, const QJsonObject &joins, const QJsonObject &leaves)
    {
        const QJsonObject diff{{QStringLiteral("joins"), joins}, {QStringLiteral("leaves"), leaves}};
        for (auto *conn : m_connections) {
            if (conn->channels.count(topic))
                conn->push(topic, QStringLiteral("presence_diff"), diff);
        }
    }

    static QJsonObject keyed(const QString &key, const QJsonObject &meta)
    {
        return QJsonObject{{key, QJsonObject{{QStringLiteral("metas"), QJsonArray{meta}}}}};
    }

    // Tracking again replaces the earlier meta: the diff then lists the new one under joins, with
    // the old ref as phx_ref_prev, and the old one under leaves. Tracking a and then b thus sends
    // joins b and leaves a under the same key. Each socket keeps one meta per topic.
    void presence(Connection *conn, Channel &channel, const QJsonObject &payload, const QJsonValue &ref)
    {
        const QString kind = payload.value(u"event").toString();
        if (kind == u"track") {
            const auto inner = payload.value(u"payload");
            if (!inner.isObject()) {
                conn->reply(channel.topic, ref, false,
                            QJsonObject{{QStringLiteral("reason"), QStringLiteral("Presence track payload must be a map")}});
                return;
            }
            QJsonObject meta = inner.toObject();
            meta.insert(QStringLiteral("phx_ref"), newPhxRef());
            QJsonObject leaves;
            if (channel.tracked) {
                meta.insert(QStringLiteral("phx_ref_prev"), channel.tracked->value(u"phx_ref"));
                leaves = keyed(channel.presenceKey, *channel.tracked);
            }
            channel.tracked = meta;
            conn->reply(channel.topic, ref, true, {});
            pushDiff(channel.topic, keyed(channel.presenceKey, meta), leaves);
        } else if (kind == u"untrack") {
            conn->reply(channel.topic, ref, true, {});
            untrack(conn, channel.topic, true);
        } else {
            conn->reply(channel.topic, ref, false,
                        QJsonObject{{QStringLiteral("reason"), QStringLiteral("Unknown presence event")}});
        }
    }

    // Does nothing when the channel tracks no presence, so closeChannel and drop may call it
    // regardless. includeSelf is true for a client's own untrack, where the channel stays joined,
    // and false when the channel is going away.
    void untrack(Connection *conn, const QString &topic, bool includeSelf)
    {
        auto it = conn->channels.find(topic);
        if (it == conn->channels.end() || !it->second.tracked)
            return;
        const QJsonObject meta = *it->second.tracked;
        const QString key = it->second.presenceKey;
        it->second.tracked.reset();
        if (includeSelf) {
            pushDiff(topic, {}, keyed(key, meta));
            return;
        }
        // The leaving channel itself gets no diff.
        const QJsonObject diff{{QStringLiteral("joins"), QJsonObject()}, {QStringLiteral("leaves"), keyed(key, meta)}};
        for (auto *other : m_connections) {
            if (other != conn && other->channels.count(topic))
                other->push(topic, QStringLiteral("presence_diff"), diff);
        }
    }

    // The sender gets its own message only if it set self at join, and an acknowledgement only if
    // it set ack. Subscribers that cannot take raw bytes are counted and logged, and the
    // acknowledgement is sent all the same.
    void broadcast(Connection *conn, const Channel &channel, const RealtimeFrame &frame)
    {
        int skipped = 0;
        for (auto *other : m_connections) {
            if (other == conn && !channel.broadcastSelf)
                continue;
            if (other->channels.count(channel.topic) && !other->sendBroadcast(frame))
                ++skipped;
        }
        if (skipped > 0)
            logLine(QStringLiteral("WS realtime: a binary broadcast on %1 skipped %2 subscriber(s) that cannot take it")
                        .arg(channel.topic)
                        .arg(skipped));
        if (channel.broadcastAck)
            conn->reply(channel.topic, frame.ref, true, {});
    }

    // --- database changes ---------------------------------------------------------------------

    void startListening()
    {
        stopListening();
        // libpq returns a connection object even when connecting failed; its error text is read
        // first and stopListening then frees it.
        m_listen = PQconnectdb(m_context.config.dbConnInfo.constData());
        if (PQstatus(m_listen) != CONNECTION_OK) {
            logLine(QStringLiteral("realtime: cannot listen for changes: %1")
                        .arg(QString::fromUtf8(PQerrorMessage(m_listen)).trimmed()));
            stopListening();
            m_retry.start();
            return;
        }
        PGresult *res = PQexec(m_listen, (QByteArray("listen ") + kNotifyChannel).constData());
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        if (!ok) {
            logLine(QStringLiteral("realtime: LISTEN failed: %1").arg(QString::fromUtf8(PQerrorMessage(m_listen)).trimmed()));
            stopListening();
            m_retry.start();
            return;
        }
        m_notifier = new QSocketNotifier(PQsocket(m_listen), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readNotifications(); });
        // Changes left from before this listener have nobody to go to.
        DbError error;
        m_context.db->ownerTransaction([](DbTransaction &tx) { return tx.exec("delete from realtime.changes"); }, &error);
    }

    // The notifier watches the connection's descriptor, so it must go before PQfinish closes it.
    // With nothing open this does nothing, which lets startListening and the destructor call it in
    // any state.
    void stopListening()
    {
        delete m_notifier;
        m_notifier = nullptr;
        if (m_listen)
            PQfinish(m_listen);
        m_listen = nullptr;
    }

    // Reads what has arrived, then drains the queue: PQnotifies only hands out notifications that
    // PQconsumeInput has already read. All ids of one wake-up go to the database in one statement.
    void readNotifications()
    {
        if (!m_listen)
            return;
        if (!PQconsumeInput(m_listen) || PQstatus(m_listen) != CONNECTION_OK) {
            logLine(QStringLiteral("realtime: lost the change listener; reconnecting"));
            stopListening();
            m_retry.start();
            return;
        }
        QStringList ids;
        while (PGnotify *n = PQnotifies(m_listen)) {
            // The payload is the id of a row in realtime.changes; anything that is not a number is
            // passed over. Each notification is memory allocated by libpq and must be freed with
            // PQfreemem.
            bool ok = false;
            const qint64 id = QByteArray(n->extra).toLongLong(&ok);
            if (ok && QByteArray(n->relname) == kNotifyChannel)
                ids << QString::number(id);
            PQfreemem(n);
        }
        if (!ids.isEmpty())
            processChanges(ids);
    }

    // Fetches and removes the rows in one statement, so a change is not read twice. Ids whose row
    // is already gone simply return nothing.
    void processChanges(const QStringList &ids)
    {
        DbRows rows;
        DbError error;
        // A PostgreSQL array literal, such as {5,7} for ids 5 and 7; the ids were parsed as
        // integers, so no quoting is needed.
        const QByteArray idArray = '{' + ids.join(u',').toLatin1() + '}';
        const bool ok = m_context.db->ownerTransaction(
            [&](DbTransaction &tx) {
                return tx.exec("delete from realtime.changes where id = any($1::bigint[]) returning id, schema_name, "
                               "table_name, change_type, record::text, old_record::text, columns::text, "
                               "to_char(commit_timestamp at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')",
                               {idArray}, &rows);
            },
            &error);
        if (!ok) {
            logLine(QStringLiteral("realtime: cannot read changes: %1").arg(error.message));
            return;
        }
        std::vector<std::pair<qint64, Change>> changes;
        for (int i = 0; i < rows.size(); ++i) {
            Change c;
            c.schema = QString::fromUtf8(rows.text(i, 1));
            c.table = QString::fromUtf8(rows.text(i, 2));
            c.type = QString::fromUtf8(rows.text(i, 3));
            c.record = QJsonDocument::fromJson(rows.text(i, 4)).object();
            c.oldRecord = QJsonDocument::fromJson(rows.text(i, 5)).object();
            c.columns = QJsonDocument::fromJson(rows.text(i, 6)).array();
            c.commitTimestamp = QString::fromUtf8(rows.text(i, 7));
            changes.emplace_back(rows.text(i, 0).toLongLong(), std::move(c));
        }
        // A delete returns its rows in no fixed order; sorting by id sends lower ids first.
        std::sort(changes.begin(), changes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &c : changes)
            deliver(c.second);
    }

    // Sends one change to each channel with at least one matching binding; the message lists all
    // matching ids, so a channel with two fitting bindings gets one message with two ids. The
    // cheap tests on bindings come first, and the database is asked only for channels that pass
    // them.
    void deliver(const Change &change)
    {
        const QJsonObject &row = change.type == u"DELETE" ? change.oldRecord : change.record;
        QHash<QString, bool> visibility;  // per role + user, for this change
        QList<QPair<QPointer<Connection>, QString>> expired;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto connections = m_connections;
        for (auto *conn : connections) {
            for (auto &[topic, channel] : conn->channels) {
                QJsonArray ids;
                for (const auto &b : channel.bindings) {
                    if ((b.schema != change.schema && b.schema != u"*") || (b.table != change.table && b.table != u"*"))
                        continue;
                    if (b.event != u"*" && b.event != change.type)
                        continue;
                    if (b.filter && !b.filter->matches(row))
                        continue;
                    ids.append(double(b.id));
                }
                if (ids.isEmpty())
                    continue;
                if (channel.tokenExpiry > 0 && now >= channel.tokenExpiry) {
                    // Only noted here: expire erases the channel from the map that this loop is
                    // walking.
                    expired << qMakePair(QPointer<Connection>(conn), topic);
                    continue;
                }
                // Subscribers with the same role and sub share one answer: for ten sockets of user
                // 42 the key is "authenticated/42" and mayRead runs once for this change.
                const QString who = channel.role.role + u'/' + channel.role.claims.value(u"sub").toString();
                auto seen = visibility.find(who);
                if (seen == visibility.end())
                    seen = visibility.insert(who, mayRead(channel.role, change));
                if (!*seen)
                    continue;
                conn->push(topic, QStringLiteral("postgres_changes"),
                           QJsonObject{{QStringLiteral("ids"), ids}, {QStringLiteral("data"), changeData(change)}});
            }
        }
        for (const auto &e : expired) {
            if (e.first)
                expire(e.first, e.second, QStringLiteral("Token has expired"));
        }
    }

    // An INSERT carries record and new, a DELETE old_record and old, an UPDATE all four; each pair
    // holds the same row under two names.
    static QJsonObject changeData(const Change &change)
    {
        QJsonObject data{{QStringLiteral("schema"), change.schema},
                         {QStringLiteral("table"), change.table},
                         {QStringLiteral("commit_timestamp"), change.commitTimestamp},
                         {QStringLiteral("type"), change.type},
                         {QStringLiteral("eventType"), change.type},
                         {QStringLiteral("columns"), change.columns},
                         {QStringLiteral("errors"), QJsonValue::Null}};
        if (change.type != u"DELETE") {
            data.insert(QStringLiteral("record"), change.record);
            data.insert(QStringLiteral("new"), change.record);
        }
        if (change.type != u"INSERT") {
            data.insert(QStringLiteral("old_record"), change.oldRecord);
            data.insert(QStringLiteral("old"), change.oldRecord);
        }
        return data;
    }

    // Doubles quotes inside the name and wraps it in quotes, so a"b becomes "a""b"; names cannot
    // be bound as $1 the way values can.
    static QByteArray quoteIdent(const QString &name)
    {
        QByteArray s = name.toUtf8();
        s.replace('"', "\"\"");
        return '"' + s + '"';
    }

    // The table's read rule as one SQL condition, taken from the catalogue (never from a request).
    QByteArray readCondition(const QString &schema, const QString &table, const QString &role)
    {
        // Looked up once per table and role, under a key such as public.orders/anon, and kept in
        // m_conditions from then on.
        const QString cacheKey = schema + u'.' + table + u'/' + role;
        auto it = m_conditions.find(cacheKey);
        if (it != m_conditions.end())
            return *it;
        DbRows rows;
        DbError error;
        const bool ok = m_context.db->ownerTransaction(
            [&](DbTransaction &tx) {
                // The conditions of the permissive read policies for this role or for public are
                // joined by or: two policies give "(a) or (b)".
                return tx.exec("select c.relrowsecurity, (select string_agg('(' || p.qual || ')', ' or ') "
                               "from pg_policies p where p.schemaname = $1 and p.tablename = $2 "
                               "and p.cmd in ('SELECT', 'ALL') and p.permissive = 'PERMISSIVE' and p.qual is not null "
                               "and ($3 = any(p.roles) or 'public' = any(p.roles))) "
                               "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                               "where n.nspname = $1 and c.relname = $2",
                               {schema.toUtf8(), table.toUtf8(), role.toUtf8()}, &rows);
            },
            &error);
        // Starts as false, so row security without a fitting policy hides the row. Without row
        // security the condition is true, and the table privilege checked in mayRead decides.
        QByteArray condition = "false";
        if (ok && rows.size() == 1) {
            if (rows.text(0, 0) != "t")
                condition = "true";
            else if (rows.value(0, 1))
                condition = rows.text(0, 1);
        }
        m_conditions.insert(cacheKey, condition);
        return condition;
    }

    // Whether the subscriber may read the changed row: new and updated rows are selected by key
    // as the subscriber; a deleted row is checked against the table's read rule as it was.
    bool mayRead(const RequestRole &role, const Change &change)
    {
        if (role.role == u"service_role")
            return true;
        const QByteArray table = quoteIdent(change.schema) + '.' + quoteIdent(change.table);
        const QJsonObject &row = change.type == u"DELETE" ? change.oldRecord : change.record;
        DbRows rows;
        DbError error;
        bool ok = false;
        // The select runs as the subscriber, so the table's own policies decide. Comparing id as
        // text serves integer and uuid keys alike. Finding no row is not yet a refusal: it may
        // have been changed or deleted since, and the check below judges it as it was recorded.
        if (change.type != u"DELETE" && row.contains(u"id")) {
            ok = m_context.db->transaction(
                role,
                [&](DbTransaction &tx) {
                    return tx.exec("select 1 from " + table + " where id::text = $1",
                                   {QJsonValue(row.value(u"id")).toVariant().toString().toUtf8()}, &rows);
                },
                &error);
            if (ok && rows.size() == 1)
                return true;
        }
        const QByteArray condition = readCondition(change.schema, change.table, role.role);
        // The quoted name stands inside an SQL string here, so its single quotes are doubled as
        // well.
        QByteArray tableLiteral = table;
        tableLiteral.replace('\'', "''");
        // Rebuilds the row from JSON as a record of the table's type and tests the condition on
        // it. The alias is the table's own name, so column references in the policy resolve as
        // they would on the table. The subscriber also needs the SELECT privilege.
        ok = m_context.db->transaction(
            role,
            [&](DbTransaction &tx) {
                return tx.exec("select has_table_privilege(current_user, '" + tableLiteral + "', 'SELECT') and exists (select 1 from jsonb_populate_record(null::" + table
                                   + ", $1::jsonb) as " + quoteIdent(change.table) + " where " + condition + ")",
                               {QJsonDocument(row).toJson(QJsonDocument::Compact)}, &rows);
            },
            &error);
        if (!ok) {
            logLine(QStringLiteral("realtime: read check failed: %1").arg(error.message));
            return false;
        }
        return rows.text(0, 0) == "t";
    }

    ServerContext &m_context;
    // The open sockets that passed accept; drop is the one place that removes an entry.
    QList<Connection *> m_connections;
    pg_conn *m_listen = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_retry;
    QHash<QString, QByteArray> m_conditions;
};

} // namespace

bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    return request.value("upgrade").trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
}

// Used twice for a refused upgrade: acceptWebSocketUpgrade turns it into a no, and
// HttpServer::missingHandler into the response. The path rule is the same as in accept, with
// trailing slashes ignored.
std::optional<WebSocketRefusal> webSocketUpgradeRefusal(const QHttpServerRequest &request)
{
    QString path = request.url().path();
    while (path.endsWith(u'/'))
        path.chop(1);
    if (path != u"/realtime/v1/websocket")
        return WebSocketRefusal{404, QStringLiteral("Not found")};
    const QString vsn = QUrlQuery(request.url()).queryItemValue(QStringLiteral("vsn"));
    if (!realtimeProtocolFor(vsn))
        return WebSocketRefusal{400, QStringLiteral("Unsupported protocol version \"%1\": the realtime socket speaks "
                                                    "vsn 1.0.0 and 2.0.0").arg(vsn)};
    return std::nullopt;  // the key is checked once the socket is open
}

// Only refusals are logged here; an accepted socket is logged by accept, and neither passes
// through HttpServer::finish.
bool acceptWebSocketUpgrade(const QHttpServerRequest &request)
{
    const auto refusal = webSocketUpgradeRefusal(request);
    if (refusal)
        logLine(QStringLiteral("GET %1 %2 (WebSocket upgrade: %3)")
                    .arg(request.url().path())
                    .arg(refusal->status)
                    .arg(refusal->message));
    return !refusal;
}

void registerRealtime(ServerContext &context)
{
    new RealtimeService(context);  // owned by the HTTP server
}

} // namespace kavri::devbackend
