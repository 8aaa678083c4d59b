// The realtime service of the local backend (Phoenix frames), against the fixture server: every test
// runs once per protocol version, 1.0.0 (JSON objects) and 2.0.0 (JSON arrays, binary broadcasts).
#include "support/fixture.h"
#include "config.h"
#include "db.h"
#include "jwt.h"
#include "realtime_filter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include <functional>
#include <utility>
#include <memory>
#include <optional>

using namespace kavri::devbackend;

namespace {

using Match = std::function<bool(const QJsonObject &)>;

// The socket's protocol version for this run: the whole suite runs once per version.
QString g_vsn = QStringLiteral("1.0.0");
// Tells the version of the run, not of a given client. A client opened with an explicit version
// has to be asked through speaksV2().
bool isV2() { return g_vsn == u"2.0.0"; }

// Frames that broke the wire format of the run's version; every test ends with none.
int g_malformedFrames = 0;

// A user broadcast as a 2.0.0 client pushes it: kind 3, the sizes of join ref, ref, topic, event and
// metadata, the payload encoding (0 raw bytes, 1 JSON), then those fields and the payload.
QByteArray binaryPush(const QString &joinRef, const QString &ref, const QString &topic, const QString &event,
                      const QByteArray &meta, bool json, const QByteArray &payload)
{
    // The fields are turned into UTF-8 first, so the sizes written below count bytes and not
    // characters.
    const QByteArrayList fields{joinRef.toUtf8(), ref.toUtf8(), topic.toUtf8(), event.toUtf8(), meta};
    // The header takes 7 bytes: the kind, five sizes and the encoding. With join ref "1", ref "2",
    // a 22-byte topic, a 5-byte event and no metadata it reads 3, 1, 1, 22, 5, 0 and the encoding.
    QByteArray out(1, char(3));
    // A size is a single byte, so no field may be longer than 255 bytes.
    for (const auto &f : fields)
        out.append(char(f.size()));
    out.append(char(json ? 1 : 0));
    for (const auto &f : fields)
        out += f;
    // The payload has no size of its own; it is whatever follows the last field.
    return out + payload;
}

// One client socket that keeps every frame it receives, as {join_ref, ref, topic, event, payload}
// whichever version it speaks. A 2.0.0 binary broadcast also gets "binary": true and, when its payload
// is raw bytes, "bytes" (base64) in place of the payload.
class Client
{
public:
    // The default argument is read at each call, so a client built without one takes the version
    // of the current run.
    explicit Client(const QString &vsn = g_vsn) : m_v2(vsn == u"2.0.0")
    {
        // The handlers run while an event loop spins, which here means during a wait such as
        // take() or open(). They capture this, and the connections end with the socket, which is a
        // member.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const auto doc = QJsonDocument::fromJson(text.toUtf8());
            const auto a = doc.array();
            if (!m_v2 && doc.isObject()) {
                m_frames << doc.object();
            } else if (m_v2 && doc.isArray() && a.size() == 5 && a.at(2).isString() && a.at(3).isString()
                       && a.at(4).isObject()) {
                // The 2.0.0 array holds join ref, ref, topic, event and payload in that order.
                // Giving them the names of the 1.0.0 keys lets one matcher serve both versions.
                m_frames << QJsonObject{{QStringLiteral("join_ref"), a.at(0)}, {QStringLiteral("ref"), a.at(1)},
                                        {QStringLiteral("topic"), a.at(2)}, {QStringLiteral("event"), a.at(3)},
                                        {QStringLiteral("payload"), a.at(4)}};
            } else {
                qWarning("a text frame that is not of protocol %s: %s", m_v2 ? "2.0.0" : "1.0.0", qPrintable(text));
                // A bad frame is counted and not failed on the spot, because a QVERIFY inside a
                // handler would just leave the handler. cleanup() turns the count into a failure.
                ++g_malformedFrames;
            }
        });
        QObject::connect(&m_socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray &data) {
            // Both conditions are needed: a 1.0.0 client must not get a binary frame, even one
            // that decodes well.
            if (const auto frame = decodeBroadcast(data); frame && m_v2) {
                m_frames << *frame;
            } else {
                qWarning("an unexpected binary frame: %s", data.toHex().constData());
                ++g_malformedFrames;
            }
        });
    }

    bool open(const QUrl &url)
    {
        // The spy exists before open() is called, so the signal cannot be missed. The result is
        // false if there is no connection within 5 s.
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        m_socket.open(url);
        return connected.wait(5000);
    }

    // Refs count up from 1 for each client. Hand-built frames draw from the same counter, so their
    // replies cannot be mixed up with those to push().
    QString nextRef() { return QString::number(++m_ref); }

    // Sends one text frame in the client's version and returns its ref, which reply() takes to
    // find the answer. Messages on a joined topic pass the ref of the join as joinRef.
    QString push(const QString &topic, const QString &event, const QJsonObject &payload, const QString &joinRef = {})
    {
        const QString ref = nextRef();
        // A join is its own join ref, so the argument is not used for it. Elsewhere an empty
        // joinRef becomes JSON null, as for a heartbeat, which belongs to no channel.
        const QJsonValue join = event == u"phx_join" ? ref : (joinRef.isEmpty() ? QJsonValue() : joinRef);
        QByteArray text;
        if (m_v2) {
            text = QJsonDocument(QJsonArray{join, ref, topic, event, payload}).toJson(QJsonDocument::Compact);
        } else {
            QJsonObject frame{{QStringLiteral("topic"), topic},
                              {QStringLiteral("event"), event},
                              {QStringLiteral("payload"), payload},
                              {QStringLiteral("ref"), ref}};
            frame.insert(QStringLiteral("join_ref"), join);
            text = QJsonDocument(frame).toJson(QJsonDocument::Compact);
        }
        m_socket.sendTextMessage(QString::fromUtf8(text));
        return ref;
    }

    // Waits for the first frame that matches, removes it from the inbox and returns it.
    std::optional<QJsonObject> take(const Match &match, int timeoutMs = 5000)
    {
        std::optional<QJsonObject> found;
        (void)QTest::qWaitFor(
            [&] {
                // The search runs from the oldest frame, and frames that do not match stay in the
                // inbox for a later take() or has(). The condition is tested at least once, so a
                // timeout of 0 still finds a frame that has already arrived.
                for (qsizetype i = 0; i < m_frames.size(); ++i) {
                    if (match(m_frames.at(i))) {
                        found = m_frames.takeAt(i);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    // Looks at the frames received so far and does not wait. To prove that something was not sent,
    // first take a barrier frame that the server would have sent after it.
    bool has(const Match &match) const
    {
        return std::any_of(m_frames.begin(), m_frames.end(), match);
    }

    // Finds a reply by its ref alone, whatever its status or topic, and gives nothing after 5 s
    // without one.
    std::optional<QJsonObject> reply(const QString &ref)
    {
        return take([ref](const QJsonObject &f) {
            return f.value(u"event").toString() == u"phx_reply" && f.value(u"ref").toString() == ref;
        });
    }

    // For what push() cannot do: raw or binary frames, closing the socket and reading its state.
    QWebSocket &socket() { return m_socket; }
    bool speaksV2() const { return m_v2; }

private:
    // The server's broadcast: kind 4, sizes of topic, event and metadata, the payload encoding, the fields.
    static std::optional<QJsonObject> decodeBroadcast(const QByteArray &data)
    {
        // Five bytes are the whole header, so a shorter frame cannot be read any further. The
        // server's header is two bytes shorter than the client's because it carries no join ref
        // and no ref.
        if (data.size() < 5 || data.at(0) != 4)
            return std::nullopt;
        // The cast matters where char is signed: a size of 200 would otherwise read as -56.
        const int topicSize = quint8(data.at(1)), eventSize = quint8(data.at(2)), metaSize = quint8(data.at(3));
        const int encoding = quint8(data.at(4));
        // mid() cuts silently at the end of the data, so sizes that run past it have to be caught
        // here. A sum equal to the size is fine and means an empty payload.
        if (5 + topicSize + eventSize + metaSize > data.size() || encoding > 1)
            return std::nullopt;
        const QByteArray topic = data.mid(5, topicSize);
        const QByteArray event = data.mid(5 + topicSize, eventSize);
        const QByteArray meta = data.mid(5 + topicSize + eventSize, metaSize);
        const QByteArray body = data.mid(5 + topicSize + eventSize + metaSize);
        // The frame's own event is "broadcast"; the name the sender chose goes inside the payload,
        // as in the JSON form. That is why tests can compare payloads from both versions with the
        // same object.
        QJsonObject payload{{QStringLiteral("type"), QStringLiteral("broadcast")},
                            {QStringLiteral("event"), QString::fromUtf8(event)}};
        // Without metadata the key is left out altogether, so the payload still equals a message
        // that was sent without any.
        if (metaSize > 0)
            payload.insert(QStringLiteral("meta"), QJsonDocument::fromJson(meta).object());
        QJsonObject frame{{QStringLiteral("join_ref"), QJsonValue()}, {QStringLiteral("ref"), QJsonValue()},
                          {QStringLiteral("topic"), QString::fromUtf8(topic)}, {QStringLiteral("event"), QStringLiteral("broadcast")},
                          {QStringLiteral("binary"), true}};
        if (encoding == 1) {
            // The brackets let a bare value through the parser: "text" becomes ["text"], and its
            // first element is the payload. The size check then refuses an empty body, which gives
            // [], and a list such as 1,2, which gives two elements.
            const auto doc = QJsonDocument::fromJson('[' + body + ']');
            if (!doc.isArray() || doc.array().size() != 1)
                return std::nullopt;
            payload.insert(QStringLiteral("payload"), doc.array().at(0));
        } else {
            // JSON has no form for raw bytes, so they are kept as base64 beside the payload, which
            // then has no inner "payload" key.
            frame.insert(QStringLiteral("bytes"), QString::fromLatin1(body.toBase64()));
        }
        // The payload goes in last because insert stores its present state; keys added to it
        // afterwards would not reach the frame.
        frame.insert(QStringLiteral("payload"), payload);
        return frame;
    }

    bool m_v2;
    QWebSocket m_socket;
    // Frames in order of arrival, less those that take() has handed out.
    QList<QJsonObject> m_frames;
    int m_ref = 0;
};

// Matches the frame's outer event. For a broadcast that is always "broadcast", so telling one user
// event from another needs a further look into the payload.
Match frameOf(const QString &topic, const QString &name)
{
    return [topic, name](const QJsonObject &f) {
        return f.value(u"topic").toString() == topic && f.value(u"event").toString() == name;
    };
}

// Matches a database change by topic, table and type; an empty type accepts inserts, updates and
// deletes alike.
Match change(const QString &topic, const QString &table, const QString &type = {})
{
    // The strings are captured by value, so the matcher stays valid after the caller's temporaries
    // are gone.
    return [=](const QJsonObject &f) {
        const auto data = f.value(u"payload").toObject().value(u"data").toObject();
        return f.value(u"topic").toString() == topic && f.value(u"event").toString() == u"postgres_changes"
               && data.value(u"table").toString() == table && (type.isEmpty() || data.value(u"type").toString() == type);
    };
}

// The config of a join with acknowledgement and self-delivery off. Tests that need either one
// replace the whole "broadcast" entry afterwards.
QJsonObject changesConfig(const QJsonArray &bindings, const QString &presenceKey = {})
{
    return QJsonObject{{QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("ack"), false}, {QStringLiteral("self"), false}}},
                       {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), presenceKey}}},
                       {QStringLiteral("postgres_changes"), bindings},
                       {QStringLiteral("private"), false}};
}

QJsonObject binding(const QString &table, const QString &filter = {}, const QString &eventName = QStringLiteral("*"))
{
    QJsonObject b{{QStringLiteral("event"), eventName}, {QStringLiteral("schema"), QStringLiteral("public")},
                  {QStringLiteral("table"), table}};
    // Without a filter the key is left out and not sent empty; the join reply is later checked to
    // leave it out too.
    if (!filter.isEmpty())
        b.insert(QStringLiteral("filter"), filter);
    return b;
}

} // namespace

// Runs against the fixture server and writes to its database directly, so that the changes come
// back over the sockets. Users and the conversation are made once per run and shared. A test that
// needs sockets opens its own, and they go away when it returns. To show that a frame was not
// sent, the tests wait for a later one, the barrier, and then look into the inbox.
class TestRealtime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void filters_data();
    void filters();
    void heartbeat();
    void joinReplyAndSystemMessage();
    void messageGoesToMembersOnly();
    void notificationGoesToItsUserOnly();
    void updateAndDeleteEvents();
    void accessTokenUpdate();
    void presenceStateAndDiff();
    void broadcastRelay();
    void broadcastAcrossVersions();
    void binaryFrames_data();
    void binaryFrames();
    void leaveAndClose();
    void badFrames();
    void badJoins_data();
    void badJoins();
    void refusedConnections_data();
    void refusedConnections();
    void upgradeRefusals_data();
    void upgradeRefusals();
    void cleanupTestCase();

private:
    QString makeUser(const QString &label);
    // A negative expiresIn gives a token that has already expired.
    QByteArray tokenFor(const QString &id, qint64 expiresIn = 3600) const;
    QUrl socketUrl(const QByteArray &key, const QString &vsn = g_vsn) const;
    std::unique_ptr<Client> connectClient(const QString &vsn = g_vsn);
    // Joins and returns the reply payload (status + response).
    QJsonObject join(Client &client, const QString &topic, const QJsonObject &config, const QByteArray &token,
                     QString *joinRef = nullptr);
    QString insertMessage(const QString &sender, const QString &content);
    QString insertNotification(const QString &user, const QString &title);
    void exec(const QByteArray &sql, const QList<DbValue> &params, DbRows *rows = nullptr);

    QString m_base;
    Config m_config;
    std::unique_ptr<Db> m_db;
    QString m_alice, m_bob, m_carol;  // Alice and Bob share a conversation; Carol is not in it
    // The conversation that insertMessage writes to and that the message filters name.
    QString m_conversation;
    // A tally for the closing log line; no check depends on it.
    int m_badInputCases = 0;
};

void TestRealtime::initTestCase()
{
    qInfo("protocol version %s", qPrintable(g_vsn));
    // The counter is global and outlives the test object, so each run sets it back.
    g_malformedFrames = 0;
    m_base = test::fixtureUrl();
    QString error;
    QVERIFY2(test::loadFixtureConfig(&m_config, &error), qPrintable(error));
    m_db = test::openFixtureDb();
    DbError dbError;
    QVERIFY2(m_db->check(&dbError), qPrintable(dbError.message));

    m_alice = makeUser(QStringLiteral("alice"));
    m_bob = makeUser(QStringLiteral("bob"));
    m_carol = makeUser(QStringLiteral("carol"));
    // A failed check inside exec() leaves exec() and not this function, so the users are checked
    // here before anything is built on them.
    QVERIFY(!m_alice.isEmpty() && !m_bob.isEmpty() && !m_carol.isEmpty());
    DbRows rows;
    exec("insert into public.conversations (created_by) values ($1) returning id", {m_alice.toUtf8()}, &rows);
    // Stops here when no row came back, before the next line reads the first one.
    QCOMPARE(rows.size(), 1);
    m_conversation = QString::fromUtf8(rows.text(0, 0));
    // Both rows are written out, the creator's too, so that membership does not hang on who
    // created the conversation. $1 serves both.
    exec("insert into public.conversation_participants (conversation_id, user_id) values ($1, $2), ($1, $3)",
         {m_conversation.toUtf8(), m_alice.toUtf8(), m_bob.toUtf8()});
}

void TestRealtime::cleanup()
{
    // Called after each test function and each data row. The count is reset before it is compared,
    // so a failure is charged to the test that caused it and not to the next one as well.
    const int malformed = std::exchange(g_malformedFrames, 0);
    QCOMPARE(malformed, 0);
}

// Runs one statement in a transaction of its own; rows may be left out when the result does not
// matter. A failure marks the test as failed but returns just from here, so callers go on and have
// to check the rows they need.
void TestRealtime::exec(const QByteArray &sql, const QList<DbValue> &params, DbRows *rows)
{
    DbError error;
    const bool ok = m_db->ownerTransaction([&](DbTransaction &tx) { return tx.exec(sql, params, rows); }, &error);
    QVERIFY2(ok, qPrintable(error.message));
}

QString TestRealtime::makeUser(const QString &label)
{
    DbRows rows;
    // The random part keeps addresses from colliding between the two runs and with rows left in
    // the database by earlier ones.
    const QString email = QStringLiteral("realtime-%1-%2@test.local").arg(label, QUuid::createUuid().toString(QUuid::Id128));
    exec("insert into auth.users (email) values ($1) returning id::text", {email.toUtf8()}, &rows);
    // An empty id tells the caller that the insert failed.
    return rows.size() == 1 ? QString::fromUtf8(rows.text(0, 0)) : QString();
}

QByteArray TestRealtime::tokenFor(const QString &id, qint64 expiresIn) const
{
    // Signed with the secret from the fixture's configuration, which is the one the server has to
    // accept.
    return test::userToken(id, m_config.jwtSecret, expiresIn);
}

QUrl TestRealtime::socketUrl(const QByteArray &key, const QString &vsn) const
{
    // Host and port come from the fixture's address; the scheme, path and query are replaced.
    QUrl url(m_base);
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery query;
    // An empty key leaves the parameter out completely, which is how the case without an apikey is
    // made.
    if (!key.isEmpty())
        query.addQueryItem(QStringLiteral("apikey"), QString::fromUtf8(key));
    query.addQueryItem(QStringLiteral("vsn"), vsn);
    url.setQuery(query);
    return url;
}

std::unique_ptr<Client> TestRealtime::connectClient(const QString &vsn)
{
    auto client = std::make_unique<Client>(vsn);
    // Returns null when the socket does not open in time, so callers check the pointer before
    // using it.
    if (!client->open(socketUrl(m_config.publishableKey, vsn)))
        return nullptr;
    return client;
}

QJsonObject TestRealtime::join(Client &client, const QString &topic, const QJsonObject &config, const QByteArray &token,
                               QString *joinRef)
{
    QJsonObject payload{{QStringLiteral("config"), config}};
    // An empty token leaves the field out, which joins the channel as a guest.
    if (!token.isEmpty())
        payload.insert(QStringLiteral("access_token"), QString::fromUtf8(token));
    const QString ref = client.push(topic, QStringLiteral("phx_join"), payload);
    // Stored before the reply is awaited, so the caller has the ref even when the join is refused.
    if (joinRef)
        *joinRef = ref;
    const auto reply = client.reply(ref);
    // 2.0.0 replies name the join they answer.
    if (reply && client.speaksV2() && reply->value(u"join_ref").toString() != ref) {
        qWarning("a join reply without its join ref");
        // Counted like a malformed frame, so cleanup() fails the test while the join itself
        // carries on.
        ++g_malformedFrames;
    }
    // With no reply the object is empty, and its status then reads as an empty string, which
    // equals neither "ok" nor "error".
    return reply ? reply->value(u"payload").toObject() : QJsonObject();
}

// Writes a message to the shared conversation and returns its id, or an empty string on failure.
// Each call is a transaction of its own, so two calls in a row commit in that order, which the
// barriers rely on.
QString TestRealtime::insertMessage(const QString &sender, const QString &content)
{
    DbRows rows;
    exec("insert into public.messages (conversation_id, sender_id, content) values ($1, $2, $3) returning id",
         {m_conversation.toUtf8(), sender.toUtf8(), content.toUtf8()}, &rows);
    return rows.size() == 1 ? QString::fromUtf8(rows.text(0, 0)) : QString();
}

QString TestRealtime::insertNotification(const QString &user, const QString &title)
{
    DbRows rows;
    // Body and type are fixed, since the tests tell notifications apart by title and user.
    exec("insert into public.notifications (user_id, title, body, type) values ($1, $2, 'body', 'message') returning id",
         {user.toUtf8(), title.toUtf8()}, &rows);
    return rows.size() == 1 ? QString::fromUtf8(rows.text(0, 0)) : QString();
}

void TestRealtime::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("parses");
    // Has no meaning where parses is false, because the filter is then not applied.
    QTest::addColumn<bool>("matches");  // against {"room_id":"5","n":7,"flag":true}
    QTest::newRow("eq text") << "room_id=eq.5" << true << true;
    QTest::newRow("eq other") << "room_id=eq.6" << true << false;
    QTest::newRow("neq") << "room_id=neq.6" << true << true;
    // Tells numbers from text: 7 is not greater than 10, while the text "7" sorts after "10" and
    // would match.
    QTest::newRow("gt number") << "n=gt.10" << true << false;
    // The limit equals the value, so this row fails if lte is treated as lt.
    QTest::newRow("lte number") << "n=lte.7" << true << true;
    QTest::newRow("in") << "room_id=in.(4,5)" << true << true;
    // The quotes are part of the list syntax, not of the items. Neither 3 nor 4 equals 5, so the
    // filter parses but does not match.
    QTest::newRow("in quoted") << "room_id=in.(\"3\",\"4\")" << true << false;
    QTest::newRow("eq bool") << "flag=eq.true" << true << true;
    // Parsing knows nothing of the table's columns, so an unknown name is accepted there and
    // simply matches no record.
    QTest::newRow("unknown column") << "other=eq.5" << true << false;
    QTest::newRow("unknown operator") << "room_id=like.5" << false << false;
    QTest::newRow("no operator") << "room_id=5" << false << false;
    QTest::newRow("no column") << "=eq.5" << false << false;
    QTest::newRow("in without list") << "room_id=in.5" << false << false;
}

void TestRealtime::filters()
{
    QFETCH(QString, filter);
    QFETCH(bool, parses);
    QFETCH(bool, matches);
    RealtimeFilter f;
    QCOMPARE(RealtimeFilter::parse(filter, &f), parses);
    // The filter object holds something to test just when parsing succeeded.
    if (parses)
        QCOMPARE(f.matches(QJsonObject{{QStringLiteral("room_id"), QStringLiteral("5")},
                                       {QStringLiteral("n"), 7},
                                       {QStringLiteral("flag"), true}}),
                 matches);
}

void TestRealtime::heartbeat()
{
    auto client = connectClient();
    QVERIFY(client);
    // The heartbeat goes to the fixed topic "phoenix" and needs no join, which makes it a handy
    // probe for a live socket in other tests.
    const QString ref = client->push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
    const auto reply = client->reply(ref);
    QVERIFY(reply);
    QCOMPARE(reply->value(u"topic").toString(), QStringLiteral("phoenix"));
    // The whole payload is compared, so an extra key or a missing empty response would fail. The
    // outer parentheses keep the macro from splitting the braces at their commas.
    QCOMPARE(reply->value(u"payload").toObject(),
             (QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("response"), QJsonObject()}}));
}

void TestRealtime::joinReplyAndSystemMessage()
{
    auto client = connectClient();
    QVERIFY(client);
    const QString filter = QStringLiteral("conversation_id=eq.") + m_conversation;
    // The two bindings differ on purpose: one has a filter and takes all events, the other has no
    // filter and takes inserts.
    const QJsonArray bindings{binding(QStringLiteral("messages"), filter),
                              binding(QStringLiteral("notifications"), {}, QStringLiteral("INSERT"))};
    const auto reply = join(*client, QStringLiteral("realtime:room-1"), changesConfig(bindings), tokenFor(m_alice));
    QCOMPARE(reply.value(u"status").toString(), QStringLiteral("ok"));
    const auto echoed = reply.value(u"response").toObject().value(u"postgres_changes").toArray();
    QCOMPARE(echoed.size(), 2);
    // The reply has to list the bindings in the order they were sent, as the entries are compared
    // by index.
    for (int i = 0; i < 2; ++i) {
        const auto e = echoed.at(i).toObject();
        const auto b = bindings.at(i).toObject();
        QVERIFY(e.value(u"id").isDouble() && e.value(u"id").toDouble() > 0);
        // The value must survive the trip through a whole number: 3 comes back as 3, while 3.5
        // would come back as 3 and fail.
        QCOMPARE(e.value(u"id").toDouble(), double(qint64(e.value(u"id").toDouble())));
        // Where the request had no filter, both sides read as undefined and compare equal. The
        // check after the loop makes sure that the key is really absent.
        for (const auto *key : {"event", "schema", "table", "filter"})
            QCOMPARE(e.value(QLatin1String(key)), b.value(QLatin1String(key)));
    }
    QVERIFY(!echoed.at(1).toObject().contains(u"filter"));

    // A message the server sends unasked, so its ref is null. Its channel field is the topic
    // without the "realtime:" prefix.
    const auto system = client->take(frameOf(QStringLiteral("realtime:room-1"), QStringLiteral("system")));
    QVERIFY(system);
    QVERIFY(system->value(u"ref").isNull());
    QCOMPARE(system->value(u"payload").toObject(),
             (QJsonObject{{QStringLiteral("message"), QStringLiteral("Subscribed to PostgreSQL")},
                          {QStringLiteral("status"), QStringLiteral("ok")},
                          {QStringLiteral("extension"), QStringLiteral("postgres_changes")},
                          {QStringLiteral("channel"), QStringLiteral("room-1")}}));
}

void TestRealtime::messageGoesToMembersOnly()
{
    auto alice = connectClient();
    auto bob = connectClient();
    auto carol = connectClient();
    QVERIFY(alice && bob && carol);
    const QString filter = QStringLiteral("conversation_id=eq.") + m_conversation;
    QString aliceJoinRef;
    const auto aliceJoin = join(*alice, QStringLiteral("realtime:chat"), changesConfig({binding(QStringLiteral("messages"), filter)}),
                                tokenFor(m_alice), &aliceJoinRef);
    // The server gives each binding an id in the join reply. It is kept to check that the change
    // below names the same one.
    const qint64 aliceId = qint64(aliceJoin.value(u"response").toObject().value(u"postgres_changes").toArray().at(0)
                                      .toObject().value(u"id").toDouble());
    // Bob's stream is unfiltered: the row rules alone keep others' messages out.
    join(*bob, QStringLiteral("realtime:unread"), changesConfig({binding(QStringLiteral("messages"))}), tokenFor(m_bob));
    // Carol listens with the same filter, plus her own notifications as a barrier.
    join(*carol, QStringLiteral("realtime:chat"), changesConfig({binding(QStringLiteral("messages"), filter)}),
         tokenFor(m_carol));
    // The barrier is on Carol's own socket, so it queues up behind any message that was sent to
    // her.
    join(*carol, QStringLiteral("realtime:inbox"),
         changesConfig({binding(QStringLiteral("notifications"), QStringLiteral("user_id=eq.") + m_carol)}),
         tokenFor(m_carol));

    const QString id = insertMessage(m_alice, QStringLiteral("hello bob"));
    const auto got = alice->take(change(QStringLiteral("realtime:chat"), QStringLiteral("messages"), QStringLiteral("INSERT")));
    QVERIFY(got);
    const auto payload = got->value(u"payload").toObject();
    // The ids tell a client which of its bindings matched; Alice has one, so the list holds just
    // that. JSON numbers compare as doubles, hence the cast.
    QCOMPARE(payload.value(u"ids").toArray(), QJsonArray{double(aliceId)});
    const auto data = payload.value(u"data").toObject();
    QCOMPARE(data.value(u"schema").toString(), QStringLiteral("public"));
    QCOMPARE(data.value(u"record").toObject().value(u"id").toString(), id);
    QCOMPARE(data.value(u"record").toObject().value(u"content").toString(), QStringLiteral("hello bob"));
    // The field has to be there and be null; a missing key would read as undefined and fail.
    QVERIFY(data.value(u"errors").isNull());
    QVERIFY(data.value(u"commit_timestamp").toString().endsWith(u'Z'));
    // Searches the list for one known column, so further columns in the table do not matter.
    QVERIFY(data.value(u"columns").toArray().contains(
        QJsonObject{{QStringLiteral("name"), QStringLiteral("id")}, {QStringLiteral("type"), QStringLiteral("text")}}));
    QVERIFY(got->value(u"ref").isNull());
    // The 2.0.0 change frame also carries the ref of the join it belongs to.
    if (isV2())
        QCOMPARE(got->value(u"join_ref").toString(), aliceJoinRef);
    QVERIFY(bob->take(change(QStringLiteral("realtime:unread"), QStringLiteral("messages"), QStringLiteral("INSERT"))));

    // Changes go out in commit order, so once Carol has her notification the message would have come before it.
    insertNotification(m_carol, QStringLiteral("barrier"));
    QVERIFY(carol->take(change(QStringLiteral("realtime:inbox"), QStringLiteral("notifications"))));
    QVERIFY(!carol->has(change(QStringLiteral("realtime:chat"), QStringLiteral("messages"))));
}

void TestRealtime::notificationGoesToItsUserOnly()
{
    auto alice = connectClient();
    auto bob = connectClient();
    QVERIFY(alice && bob);
    const QString aliceFilter = QStringLiteral("user_id=eq.") + m_alice;
    join(*alice, QStringLiteral("realtime:notifications"), changesConfig({binding(QStringLiteral("notifications"), aliceFilter)}),
         tokenFor(m_alice));
    // Bob tries Alice's filter; his own stream serves as the barrier.
    join(*bob, QStringLiteral("realtime:spy"), changesConfig({binding(QStringLiteral("notifications"), aliceFilter)}),
         tokenFor(m_bob));
    join(*bob, QStringLiteral("realtime:own"),
         changesConfig({binding(QStringLiteral("notifications"), QStringLiteral("user_id=eq.") + m_bob)}), tokenFor(m_bob));

    // Alice's row is written first. When Bob gets his own, any frame for the first row would
    // already be in his inbox.
    insertNotification(m_alice, QStringLiteral("for alice"));
    insertNotification(m_bob, QStringLiteral("for bob"));
    const auto got = alice->take(change(QStringLiteral("realtime:notifications"), QStringLiteral("notifications"), QStringLiteral("INSERT")));
    QVERIFY(got);
    QCOMPARE(got->value(u"payload").toObject().value(u"data").toObject().value(u"record").toObject().value(u"title").toString(),
             QStringLiteral("for alice"));
    const auto own = bob->take(change(QStringLiteral("realtime:own"), QStringLiteral("notifications")));
    QVERIFY(own);
    QCOMPARE(own->value(u"payload").toObject().value(u"data").toObject().value(u"record").toObject().value(u"title").toString(),
             QStringLiteral("for bob"));
    // Bob asked for Alice's rows by name and his join was not refused here, but the filter gives
    // him no right to them: his inbox holds nothing on that topic.
    QVERIFY(!bob->has(change(QStringLiteral("realtime:spy"), QStringLiteral("notifications"))));
}

void TestRealtime::updateAndDeleteEvents()
{
    auto alice = connectClient();
    auto carol = connectClient();
    QVERIFY(alice && carol);
    const QString filter = QStringLiteral("conversation_id=eq.") + m_conversation;
    join(*alice, QStringLiteral("realtime:chat-ud"), changesConfig({binding(QStringLiteral("messages"), filter)}), tokenFor(m_alice));
    // Carol sets no filter, so it must be the row rules that keep these messages from her.
    join(*carol, QStringLiteral("realtime:chat-ud"), changesConfig({binding(QStringLiteral("messages"))}), tokenFor(m_carol));
    join(*carol, QStringLiteral("realtime:inbox-ud"),
         changesConfig({binding(QStringLiteral("notifications"), QStringLiteral("user_id=eq.") + m_carol)}),
         tokenFor(m_carol));

    // Bob writes and Alice listens, so the change also has to travel from one member to another.
    const QString id = insertMessage(m_bob, QStringLiteral("to be read"));
    QVERIFY(alice->take(change(QStringLiteral("realtime:chat-ud"), QStringLiteral("messages"), QStringLiteral("INSERT"))));

    exec("update public.messages set status = 'read' where id = $1", {id.toUtf8()});
    const auto updated = alice->take(change(QStringLiteral("realtime:chat-ud"), QStringLiteral("messages"), QStringLiteral("UPDATE")));
    QVERIFY(updated);
    const auto u = updated->value(u"payload").toObject().value(u"data").toObject();
    QCOMPARE(u.value(u"record").toObject().value(u"status").toString(), QStringLiteral("read"));
    // insertMessage sets no status, so "sent" is what the database gave the row. Seeing it here
    // shows that the old row travels with the update.
    QCOMPARE(u.value(u"old_record").toObject().value(u"status").toString(), QStringLiteral("sent"));

    exec("delete from public.messages where id = $1", {id.toUtf8()});
    const auto deleted = alice->take(change(QStringLiteral("realtime:chat-ud"), QStringLiteral("messages"), QStringLiteral("DELETE")));
    QVERIFY(deleted);
    const auto d = deleted->value(u"payload").toObject().value(u"data").toObject();
    // A delete has no new row, so the id is found in old_record and there is no record key.
    QCOMPARE(d.value(u"old_record").toObject().value(u"id").toString(), id);
    QVERIFY(!d.contains(u"record"));

    insertNotification(m_carol, QStringLiteral("barrier"));
    QVERIFY(carol->take(change(QStringLiteral("realtime:inbox-ud"), QStringLiteral("notifications"))));
    // No type is given, so this covers the insert, the update and the delete, all of them written
    // before the barrier.
    QVERIFY(!carol->has(change(QStringLiteral("realtime:chat-ud"), QStringLiteral("messages"))));
}

void TestRealtime::accessTokenUpdate()
{
    auto client = connectClient();
    QVERIFY(client);
    const QString topic = QStringLiteral("realtime:signed-in-later");
    QString joinRef;
    // Joined as a guest: Alice's notifications are not for it.
    const auto reply = join(*client, topic,
                            changesConfig({binding(QStringLiteral("notifications"), QStringLiteral("user_id=eq.") + m_alice)}),
                            {}, &joinRef);
    QCOMPARE(reply.value(u"status").toString(), QStringLiteral("ok"));
    // Alice's own stream is the barrier: a change goes to every subscriber at once, so once she has
    // it, the guest has been passed over before its token changes.
    auto alice = connectClient();
    QVERIFY(alice);
    const QString aliceTopic = QStringLiteral("realtime:alice-barrier");
    join(*alice, aliceTopic, changesConfig({binding(QStringLiteral("notifications"), QStringLiteral("user_id=eq.") + m_alice)}),
         tokenFor(m_alice));
    insertNotification(m_alice, QStringLiteral("before sign-in"));
    QVERIFY(alice->take(change(aliceTopic, QStringLiteral("notifications"))));

    // The ref is kept to show at the end that this push gets no reply.
    const QString ref = client->push(topic, QStringLiteral("access_token"),
                                     QJsonObject{{QStringLiteral("access_token"), QString::fromUtf8(tokenFor(m_alice))}},
                                     joinRef);
    // Frames are handled in order: once the heartbeat is answered the new token is in place.
    QVERIFY(client->reply(client->push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {})));
    insertNotification(m_alice, QStringLiteral("after sign-in"));
    // take() returns the oldest match. Had the guest been sent the first notification, its title
    // would turn up here and the comparison below would fail.
    const auto got = client->take(change(topic, QStringLiteral("notifications")));
    QVERIFY(got);
    QCOMPARE(got->value(u"payload").toObject().value(u"data").toObject().value(u"record").toObject().value(u"title").toString(),
             QStringLiteral("after sign-in"));
    // The heartbeat sent after the token has been answered by now, so a reply to the token push
    // would be in the inbox already.
    QVERIFY(!client->has([ref](const QJsonObject &f) { return f.value(u"ref").toString() == ref; }));
}

void TestRealtime::presenceStateAndDiff()
{
    auto alice = connectClient();
    auto bob = connectClient();
    QVERIFY(alice && bob);
    const QString topic = QStringLiteral("realtime:typing:") + m_conversation;
    QString aliceRef;
    // The user id is given as the presence key, and the server files each member's entries under
    // that key in the state and the diffs.
    QCOMPARE(join(*alice, topic, changesConfig({}, m_alice), tokenFor(m_alice), &aliceRef).value(u"status").toString(),
             QStringLiteral("ok"));
    const auto firstState = alice->take(frameOf(topic, QStringLiteral("presence_state")));
    QVERIFY(firstState);
    // The state is sent on joining even when no one is tracked, as an empty object.
    QCOMPARE(firstState->value(u"payload").toObject(), QJsonObject());
    QString bobRef;
    join(*bob, topic, changesConfig({}, m_bob), tokenFor(m_bob), &bobRef);
    QVERIFY(bob->take(frameOf(topic, QStringLiteral("presence_state"))));

    const QJsonObject typing{{QStringLiteral("user_id"), m_alice}, {QStringLiteral("is_typing"), true}};
    // A presence push names the action in an inner event, track or untrack; a track also carries
    // the data to share.
    const QString trackRef = alice->push(topic, QStringLiteral("presence"),
                                         QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")},
                                                     {QStringLiteral("event"), QStringLiteral("track")},
                                                     {QStringLiteral("payload"), typing}},
                                         aliceRef);
    QCOMPARE(alice->reply(trackRef)->value(u"payload").toObject().value(u"status").toString(), QStringLiteral("ok"));
    const auto joined = bob->take(frameOf(topic, QStringLiteral("presence_diff")));
    QVERIFY(joined);
    // The path is joins, then the presence key, then a list of metas, with one entry for each
    // thing tracked under that key.
    const auto metas = joined->value(u"payload").toObject().value(u"joins").toObject().value(m_alice).toObject().value(u"metas").toArray();
    QCOMPARE(metas.size(), 1);
    const auto meta = metas.at(0).toObject();
    QCOMPARE(meta.value(u"user_id").toString(), m_alice);
    QCOMPARE(meta.value(u"is_typing").toBool(), true);
    // The server adds phx_ref to the tracked data. The same value must come back in a late
    // joiner's state and in the leave, which ties the three frames to one entry.
    const QString phxRef = meta.value(u"phx_ref").toString();
    QVERIFY(!phxRef.isEmpty());
    QVERIFY(joined->value(u"payload").toObject().value(u"leaves").toObject().isEmpty());
    // Alice is told of her own change as well. Taking the frame keeps it out of the way of later
    // searches.
    QVERIFY(alice->take(frameOf(topic, QStringLiteral("presence_diff"))));

    // A late joiner sees Alice in the state.
    auto carol = connectClient();
    QVERIFY(carol);
    join(*carol, topic, changesConfig({}, m_carol), tokenFor(m_carol));
    const auto state = carol->take(frameOf(topic, QStringLiteral("presence_state")));
    QVERIFY(state);
    QCOMPARE(state->value(u"payload").toObject().value(m_alice).toObject().value(u"metas").toArray().at(0).toObject()
                 .value(u"phx_ref").toString(),
             phxRef);

    const QString untrackRef = alice->push(topic, QStringLiteral("presence"),
                                           QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")},
                                                       {QStringLiteral("event"), QStringLiteral("untrack")}},
                                           aliceRef);
    QVERIFY(alice->reply(untrackRef));
    const auto left = bob->take(frameOf(topic, QStringLiteral("presence_diff")));
    QVERIFY(left);
    // The leave must name the entry by the phx_ref it joined with, so clients can tell which one
    // to drop.
    QCOMPARE(left->value(u"payload").toObject().value(u"leaves").toObject().value(m_alice).toObject().value(u"metas")
                 .toArray().at(0).toObject().value(u"phx_ref").toString(),
             phxRef);
    QVERIFY(left->value(u"payload").toObject().value(u"joins").toObject().isEmpty());

    // Bob tracks, then his socket goes away: the others see him leave.
    const QString bobTrack = bob->push(topic, QStringLiteral("presence"),
                                       QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")},
                                                   {QStringLiteral("event"), QStringLiteral("track")},
                                                   {QStringLiteral("payload"), QJsonObject{{QStringLiteral("user_id"), m_bob}}}},
                                       bobRef);
    QVERIFY(bob->reply(bobTrack));
    // The diff from Alice's own untrack is still in her inbox, so matching by name would return
    // that one. The condition therefore asks for Bob's key as well.
    QVERIFY(alice->take([&](const QJsonObject &f) {
        return frameOf(topic, QStringLiteral("presence_diff"))(f)
               && f.value(u"payload").toObject().value(u"joins").toObject().contains(m_bob);
    }));
    // Bob sends neither an untrack nor a leave; the closed socket alone has to remove his entry.
    bob->socket().close();
    QVERIFY(alice->take([&](const QJsonObject &f) {
        return frameOf(topic, QStringLiteral("presence_diff"))(f)
               && f.value(u"payload").toObject().value(u"leaves").toObject().contains(m_bob);
    }));

    // A track payload that is not a map is refused.
    ++m_badInputCases;
    // The payload is a string here. The push still gets a reply, an error with a reason, so the
    // sender is not left waiting.
    const QString badTrack = alice->push(topic, QStringLiteral("presence"),
                                         QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")},
                                                     {QStringLiteral("event"), QStringLiteral("track")},
                                                     {QStringLiteral("payload"), QStringLiteral("typing")}},
                                         aliceRef);
    const auto refused = alice->reply(badTrack);
    QVERIFY(refused);
    QCOMPARE(refused->value(u"payload").toObject().value(u"status").toString(), QStringLiteral("error"));
    QCOMPARE(refused->value(u"payload").toObject().value(u"response").toObject().value(u"reason").toString(),
             QStringLiteral("Presence track payload must be a map"));
}

void TestRealtime::broadcastRelay()
{
    auto alice = connectClient();
    auto bob = connectClient();
    QVERIFY(alice && bob);
    // A random topic keeps out members and frames from any other test or run.
    const QString topic = QStringLiteral("realtime:broadcast-") + QUuid::createUuid().toString(QUuid::Id128);
    QJsonObject config = changesConfig({});
    // insert replaces the entry that changesConfig set, so Alice gets acknowledgements while Bob
    // keeps the defaults.
    config.insert(QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("ack"), true}, {QStringLiteral("self"), false}});
    QString aliceRef;
    join(*alice, topic, config, tokenFor(m_alice), &aliceRef);
    join(*bob, topic, changesConfig({}), tokenFor(m_bob));

    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("broadcast")},
                              {QStringLiteral("event"), QStringLiteral("wave")},
                              {QStringLiteral("payload"), QJsonObject{{QStringLiteral("from"), m_alice}}}};
    const QString ref = alice->push(topic, QStringLiteral("broadcast"), message, aliceRef);
    const auto got = bob->take(frameOf(topic, QStringLiteral("broadcast")));
    QVERIFY(got);
    // An exact comparison: the relay adds nothing to the payload and drops nothing from it.
    QCOMPARE(got->value(u"payload").toObject(), message);
    // With ack the sender gets a reply, and without self it does not hear itself.
    QVERIFY(alice->reply(ref));
    QVERIFY(!alice->has(frameOf(topic, QStringLiteral("broadcast"))));
}

// A broadcast reaches every member in its own version: JSON for 1.0.0, a binary frame for 2.0.0.
// Raw bytes have no JSON form, so only 2.0.0 members get them.
void TestRealtime::broadcastAcrossVersions()
{
    // The sender speaks the version of the run, while the two receivers are fixed. Over both runs
    // this covers all four pairings of sender and receiver.
    auto sender = connectClient();
    auto v1 = connectClient(QStringLiteral("1.0.0"));
    auto v2 = connectClient(QStringLiteral("2.0.0"));
    QVERIFY(sender && v1 && v2);
    const QString topic = QStringLiteral("realtime:mixed-") + QUuid::createUuid().toString(QUuid::Id128);
    QJsonObject config = changesConfig({});
    config.insert(QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("ack"), true}, {QStringLiteral("self"), true}});
    QString senderRef, v2Ref;
    QCOMPARE(join(*sender, topic, config, tokenFor(m_alice), &senderRef).value(u"status").toString(), u"ok"_qs);
    join(*v1, topic, changesConfig({}), tokenFor(m_bob));
    join(*v2, topic, changesConfig({}), tokenFor(m_carol), &v2Ref);

    // The text has 7 characters but 10 bytes in UTF-8, so a mix-up of characters and bytes, or a
    // wrong encoding on the way, would show.
    const QJsonObject inner{{QStringLiteral("user"), m_alice}, {QStringLiteral("n"), 1},
                            {QStringLiteral("text"), QStringLiteral("h\u00e9llo \u2713")}};
    const QJsonObject meta{{QStringLiteral("id"), QStringLiteral("m-1")}};
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("broadcast")},
                              {QStringLiteral("event"), QStringLiteral("typing")},
                              {QStringLiteral("payload"), inner},
                              {QStringLiteral("meta"), meta}};
    QString ref;
    if (isV2()) {
        // A binary frame does not pass through push(), so its ref is drawn by hand from the same
        // counter.
        ref = sender->nextRef();
        sender->socket().sendBinaryMessage(binaryPush(senderRef, ref, topic, QStringLiteral("typing"),
                                                      QJsonDocument(meta).toJson(QJsonDocument::Compact), true,
                                                      QJsonDocument(inner).toJson(QJsonDocument::Compact)));
    } else {
        ref = sender->push(topic, QStringLiteral("broadcast"), message, senderRef);
    }
    const auto ack = sender->reply(ref);
    QVERIFY(ack);
    QCOMPARE(ack->value(u"payload").toObject().value(u"status").toString(), u"ok"_qs);
    if (isV2())
        QCOMPARE(ack->value(u"join_ref").toString(), senderRef);

    const auto toV1 = v1->take(frameOf(topic, QStringLiteral("broadcast")));
    QVERIFY(toV1);
    // The same message is expected whichever way it was sent. In the 2.0.0 run the server has to
    // turn the binary push back into JSON, with the metadata as a "meta" key.
    QCOMPARE(toV1->value(u"payload").toObject(), message);
    const auto toV2 = v2->take(frameOf(topic, QStringLiteral("broadcast")));
    QVERIFY(toV2);
    QVERIFY(toV2->value(u"binary").toBool());
    QCOMPARE(toV2->value(u"payload").toObject(), message);
    const auto toSelf = sender->take(frameOf(topic, QStringLiteral("broadcast")));
    QVERIFY(toSelf);
    // The sender asked to hear itself, and its copy comes in its own version: binary in the 2.0.0
    // run, text in the other.
    QCOMPARE(toSelf->value(u"binary").toBool(), isV2());
    QCOMPARE(toSelf->value(u"payload").toObject(), message);

    // Raw bytes from the 2.0.0 member, then a JSON broadcast as the barrier.
    const QByteArray bytes("\x00\x01\xff kavri", 9);
    v2->socket().sendBinaryMessage(binaryPush(v2Ref, v2->nextRef(), topic, QStringLiteral("blob"), {}, false, bytes));
    // Pushed as JSON text on the same socket, so it is handled after the bytes and can reach both
    // versions.
    v2->push(topic, QStringLiteral("broadcast"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), QStringLiteral("after")},
                         {QStringLiteral("payload"), QJsonObject()}},
             v2Ref);
    const auto isEvent = [topic](const QString &name) {
        return [topic, name](const QJsonObject &f) {
            return frameOf(topic, QStringLiteral("broadcast"))(f) && f.value(u"payload").toObject().value(u"event").toString() == name;
        };
    };
    QVERIFY(v1->take(isEvent(QStringLiteral("after"))));
    // The 1.0.0 member got the later broadcast, so the bytes were left out for it and are not
    // merely late.
    QVERIFY(!v1->has(isEvent(QStringLiteral("blob"))));
    QVERIFY(sender->take(isEvent(QStringLiteral("after"))));
    // In the 1.0.0 run no blob should come, and the barrier has already arrived, so there is no
    // need to wait for one.
    const auto blob = sender->take(isEvent(QStringLiteral("blob")), isV2() ? 5000 : 0);
    QCOMPARE(bool(blob), isV2());
    if (blob) {
        QCOMPARE(QByteArray::fromBase64(blob->value(u"bytes").toString().toLatin1()), bytes);
        QVERIFY(!blob->value(u"payload").toObject().contains(u"payload"));
    }
}

void TestRealtime::binaryFrames_data()
{
    const QString topic = QStringLiteral("realtime:binary-frames");
    const auto push = [&](const QByteArray &meta, bool json, const QByteArray &payload) {
        // The frames are built before any client exists, so the refs are fixed. Join ref "1" fits
        // because each client counts from 1 and the join is its first push; another push before
        // the join would break the match.
        return binaryPush(QStringLiteral("1"), QStringLiteral("2"), topic, QStringLiteral("probe"), meta, json, payload);
    };
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("relayed");  // under 2.0.0; a 1.0.0 socket takes no binary frame
    QTest::newRow("JSON push") << push({}, true, R"({"a":1})") << true;
    QTest::newRow("JSON push, a bare string") << push({}, true, R"("text")") << true;
    // An empty payload is valid as raw bytes. As JSON it is not, since nothing is not a JSON
    // value; a later row checks that.
    QTest::newRow("bytes push, empty") << push({}, false, {}) << true;
    QTest::newRow("empty frame") << QByteArray() << false;
    // Five bytes of the seven in the header: the metadata size and the encoding are missing.
    QTest::newRow("header cut short") << push({}, true, "{}").left(5) << false;
    QByteArray tooLong = push({}, true, {});
    // Byte 3 holds the topic size, after the kind and the sizes of join ref and ref. The frame has
    // 36 bytes, while a topic of 200 would need 214.
    tooLong[3] = char(200);  // the topic runs past the end
    QTest::newRow("sizes past the end") << tooLong << false;
    QByteArray server = push({}, true, "{}");
    // Kind 4 marks what the server sends; a client's push must be kind 3. The rest of the frame is
    // well formed.
    server[0] = char(4);
    QTest::newRow("the server's kind") << server << false;
    QByteArray encoding = push({}, true, "{}");
    // Byte 6 is the payload encoding, for which 0 and 1 are the known values.
    encoding[6] = char(2);
    QTest::newRow("unknown encoding") << encoding << false;
    QTest::newRow("payload not JSON") << push({}, true, "{oops") << false;
    QTest::newRow("JSON payload missing") << push({}, true, {}) << false;
    // Valid JSON, but metadata has to be an object and this is a list.
    QTest::newRow("metadata not an object") << push("[1]", true, "{}") << false;
}

// Binary frames a client sends: a well-formed broadcast push is relayed, anything else is dropped
// and the socket goes on.
void TestRealtime::binaryFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, relayed);
    // Counts by the table's flag, so the frames that 2.0.0 relays are not counted as bad input in
    // the 1.0.0 run either.
    if (!relayed)
        ++m_badInputCases;
    auto client = connectClient();
    // The listener speaks 2.0.0 in both runs, because raw bytes would not reach a 1.0.0 member and
    // their absence would prove nothing.
    auto listener = connectClient(QStringLiteral("2.0.0"));
    QVERIFY(client && listener);
    const QString topic = QStringLiteral("realtime:binary-frames");
    QString joinRef;
    // Must be the client's first push, as the frames in the table carry join ref "1".
    join(*client, topic, changesConfig({}), tokenFor(m_alice), &joinRef);
    join(*listener, topic, changesConfig({}), tokenFor(m_bob));

    client->socket().sendBinaryMessage(frame);
    // A text broadcast right behind the frame. Once the listener has it, the server is done with
    // the frame, whether relayed or dropped.
    client->push(topic, QStringLiteral("broadcast"),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), QStringLiteral("barrier")}},
                 joinRef);
    const auto isEvent = [topic](const QString &name) {
        return [topic, name](const QJsonObject &f) {
            return frameOf(topic, QStringLiteral("broadcast"))(f) && f.value(u"payload").toObject().value(u"event").toString() == name;
        };
    };
    QVERIFY(listener->take(isEvent(QStringLiteral("barrier"))));
    // A frame marked as relayed still has to be dropped when the client speaks 1.0.0.
    QCOMPARE(listener->has(isEvent(QStringLiteral("probe"))), relayed && isV2());
    // The heartbeat shows that the sender's socket survived the frame, also in the rows where it
    // was dropped.
    QVERIFY(client->reply(client->push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {})));
}

void TestRealtime::leaveAndClose()
{
    auto client = connectClient();
    QVERIFY(client);
    const QString topic = QStringLiteral("realtime:leaving");
    QString joinRef;
    join(*client, topic, changesConfig({binding(QStringLiteral("messages"))}), tokenFor(m_alice), &joinRef);
    const QString ref = client->push(topic, QStringLiteral("phx_leave"), {}, joinRef);
    const auto reply = client->reply(ref);
    QVERIFY(reply);
    QCOMPARE(reply->value(u"payload").toObject().value(u"status").toString(), QStringLiteral("ok"));
    const auto closed = client->take(frameOf(topic, QStringLiteral("phx_close")));
    QVERIFY(closed);
    // The close carries the ref of the join, not of the leave, and so tells the client which of
    // its joins has ended.
    QCOMPARE(closed->value(u"ref").toString(), joinRef);

    // The topic is gone: further pushes are unmatched, and no changes arrive.
    const QString after = client->push(topic, QStringLiteral("presence"), QJsonObject{}, joinRef);
    // The server answers with an error and does not stay silent, so a client finds out that it is
    // no longer on the topic.
    const auto unmatched = client->reply(after);
    QVERIFY(unmatched);
    QCOMPARE(unmatched->value(u"payload").toObject(),
             (QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                          {QStringLiteral("response"), QJsonObject{{QStringLiteral("reason"), QStringLiteral("unmatched topic")}}}}));

    // Joining the same topic twice closes the first join.
    QString first;
    join(*client, topic, changesConfig({}), tokenFor(m_alice), &first);
    QString second;
    QCOMPARE(join(*client, topic, changesConfig({}), tokenFor(m_alice), &second).value(u"status").toString(),
             QStringLiteral("ok"));
    // The ref has to be that of the first join, which shows that the older channel was closed and
    // the new one kept.
    QVERIFY(client->take([&](const QJsonObject &f) { return frameOf(topic, QStringLiteral("phx_close"))(f) && f.value(u"ref").toString() == first; }));
}

void TestRealtime::badFrames()
{
    auto client = connectClient();
    QVERIFY(client);
    // Frames that are not JSON objects are dropped; the socket keeps working.
    for (const auto *text : {"{not json", "[1,2,3]", "\"heartbeat\""}) {
        // The list of three is valid JSON, but it is no object for 1.0.0 and too short for 2.0.0,
        // so both runs have to drop it.
        ++m_badInputCases;
        client->socket().sendTextMessage(QString::fromLatin1(text));
    }
    // A heartbeat in the other version's form is not understood either.
    ++m_badInputCases;
    // The ref 99 lies far above what this client's counter reaches here, so an answer to this
    // frame could not be taken for one to push().
    client->socket().sendTextMessage(isV2() ? QStringLiteral(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"99"})")
                                            : QStringLiteral(R"([null,"99","phoenix","heartbeat",{}])"));
    const QString ref = client->push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
    QVERIFY(client->reply(ref));
    // The heartbeat sent later has been answered, so a reply to the frame with ref 99 would have
    // arrived before it.
    QVERIFY(!client->has([](const QJsonObject &f) { return f.value(u"ref").toString() == u"99"; }));
    QCOMPARE(client->socket().state(), QAbstractSocket::ConnectedState);

    // An invalid token sent later ends the channel with a system error and phx_close.
    ++m_badInputCases;
    const QString topic = QStringLiteral("realtime:token-change");
    QString joinRef;
    join(*client, topic, changesConfig({}), tokenFor(m_alice), &joinRef);
    client->push(topic, QStringLiteral("access_token"), QJsonObject{{QStringLiteral("access_token"), QStringLiteral("x.y.z")}},
                 joinRef);
    // The status is part of the condition, so a system message that reports success is passed
    // over.
    const auto system = client->take([&](const QJsonObject &f) {
        return frameOf(topic, QStringLiteral("system"))(f)
               && f.value(u"payload").toObject().value(u"status").toString() == u"error";
    });
    QVERIFY(system);
    QVERIFY(client->take(frameOf(topic, QStringLiteral("phx_close"))));
}

void TestRealtime::badJoins_data()
{
    // Selects the branch of the switch in badJoins().
    QTest::addColumn<int>("kind");
    // Just the beginning of the reason is compared, so the server may add details after it.
    QTest::addColumn<QString>("reasonStart");
    QTest::newRow("garbage token") << 0 << "InvalidJWTToken";
    QTest::newRow("expired token") << 1 << "InvalidJWTToken: Token has expired";
    QTest::newRow("token without exp") << 2 << "InvalidJWTToken: Fields `role` and `exp` are required in JWT";
    QTest::newRow("token with another secret") << 3 << "InvalidJWTToken";
    QTest::newRow("bad filter operator") << 4 << "Unable to subscribe to changes";
    QTest::newRow("bad event") << 5 << "Unable to subscribe to changes";
    QTest::newRow("bindings not a list") << 6 << "Unable to subscribe to changes";
}

void TestRealtime::badJoins()
{
    QFETCH(int, kind);
    QFETCH(QString, reasonStart);
    ++m_badInputCases;
    auto client = connectClient();
    QVERIFY(client);
    // Token and config start out valid, and each case spoils one of them, so a refusal can be
    // traced to that one change.
    QByteArray token = tokenFor(m_alice);
    QJsonObject config = changesConfig({binding(QStringLiteral("messages"))});
    switch (kind) {
    case 0: token = "garbage"; break;
    // Sixty seconds past its end, so a small allowance for clock skew does not rescue it.
    case 1: token = tokenFor(m_alice, -60); break;
    // The right secret and a role, but no exp: the signature holds and the missing field is what
    // gets it refused.
    case 2: token = signJwt(QJsonObject{{QStringLiteral("sub"), m_alice}, {QStringLiteral("role"), QStringLiteral("authenticated")}},
                            m_config.jwtSecret); break;
    // The exp lies ten minutes ahead and the fields are complete, which leaves the signature as
    // the fault.
    case 3: token = signJwt(QJsonObject{{QStringLiteral("sub"), m_alice}, {QStringLiteral("role"), QStringLiteral("authenticated")},
                                        {QStringLiteral("exp"), double(QDateTime::currentSecsSinceEpoch() + 600)}},
                            "another-secret-another-secret-another"); break;
    case 4: config = changesConfig({binding(QStringLiteral("messages"), QStringLiteral("conversation_id=like.5"))}); break;
    case 5: config = changesConfig({binding(QStringLiteral("messages"), {}, QStringLiteral("TRUNCATE"))}); break;
    // A plain string takes the place of the list of bindings.
    case 6: config.insert(QStringLiteral("postgres_changes"), QStringLiteral("messages")); break;
    }
    const auto reply = join(*client, QStringLiteral("realtime:bad"), config, token);
    QCOMPARE(reply.value(u"status").toString(), QStringLiteral("error"));
    const QString reason = reply.value(u"response").toObject().value(u"reason").toString();
    QVERIFY2(reason.startsWith(reasonStart), qPrintable(reason));
    // Not joined: a push to the topic is unmatched.
    const QString ref = client->push(QStringLiteral("realtime:bad"), QStringLiteral("presence"), {});
    QCOMPARE(client->reply(ref)->value(u"payload").toObject().value(u"status").toString(), QStringLiteral("error"));
}

void TestRealtime::refusedConnections_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("no apikey") << QByteArray();
    QTest::newRow("wrong apikey") << QByteArray("sb_publishable_wrong");
}

void TestRealtime::refusedConnections()
{
    QFETCH(QByteArray, key);
    ++m_badInputCases;
    QWebSocket socket;
    // Set up before open(), so that a quick refusal is not missed.
    QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
    socket.open(socketUrl(key));
    QVERIFY(disconnected.wait(5000));
    // A bad key is refused with a WebSocket close code, unlike a bad version or path, which get an
    // HTTP status in upgradeRefusals().
    QCOMPARE(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
}

void TestRealtime::upgradeRefusals_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    // The request line is written by hand below, so the key has to be escaped here; no URL class
    // does it.
    const QString key = QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(m_config.publishableKey)));
    QTest::newRow("2.0.0") << u"/realtime/v1/websocket?apikey="_qs + key + u"&vsn=2.0.0"_qs << 101;
    QTest::newRow("1.0.0") << u"/realtime/v1/websocket?apikey="_qs + key + u"&vsn=1.0.0"_qs << 101;
    // Leaving the version out is allowed, while naming an unknown one is refused in the next row.
    QTest::newRow("no version: 1.0.0") << u"/realtime/v1/websocket?apikey="_qs + key << 101;
    QTest::newRow("unknown version") << u"/realtime/v1/websocket?apikey="_qs + key + u"&vsn=3.0.0"_qs << 400;
    // Key and version are good, so the path alone causes the 404.
    QTest::newRow("another path") << u"/realtime/v1/elsewhere?apikey="_qs + key + u"&vsn=2.0.0"_qs << 404;
}

// The protocol version is settled by the upgrade's HTTP answer, before any frame.
void TestRealtime::upgradeRefusals()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    if (status != 101)
        ++m_badInputCases;
    const QUrl base(m_base);
    // A plain TCP socket is used so that the status line and the body of the answer can be read as
    // they are.
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    QVERIFY(socket.waitForConnected(5000));
    // The smallest upgrade request that will do; the empty line at its end completes the headers.
    socket.write("GET " + target.toUtf8() + " HTTP/1.1\r\nHost: " + base.authority().toUtf8()
                 + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n");
    QByteArray answer;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The answer may come in pieces, so each poll adds what has arrived and then looks for
            // the end of the headers.
            answer += socket.readAll();
            const auto end = answer.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            // A refusal has its body in full once the server closes.
            return status == 101 || socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    // Picks up bytes that came in after the last read in the loop, up to the moment the server
    // closed.
    answer += socket.readAll();
    // The space after the number makes sure that the whole status is compared. On failure the full
    // answer is printed.
    QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.constData());
    if (status == 400) {
        // The body starts 4 bytes after the position found, past the two line breaks that end the
        // headers.
        const auto body = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
        QCOMPARE(body.value(u"error").toString(),
                 u"Unsupported protocol version \"3.0.0\": the realtime socket speaks vsn 1.0.0 and 2.0.0"_qs);
    }
}

void TestRealtime::cleanupTestCase()
{
    qInfo("bad-input cases tried: %d", m_badInputCases);
}

// Written out in place of the usual macro because the suite runs twice in one process. A new test
// object for each run gives it fresh users and a fresh conversation.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (const char *vsn : {"1.0.0", "2.0.0"}) {
        // Set before the tests run, since clients and socket addresses take the version from here
        // by default.
        g_vsn = QString::fromLatin1(vsn);
        TestRealtime test;
        // The failures of both runs are added up, so the exit code is zero just when both passed.
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}
#include "tst_realtime.moc"
