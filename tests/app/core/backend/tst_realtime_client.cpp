// The realtime client over a scripted server: joins and their statuses, keeping the connection
// alive, the token, row streams and presence.

#include "core/backend/realtime_client.h"
#include "core/backend/row_stream.h"
#include "core/backend/row_stream_provider.h"
#include "support/fake_realtime.h"
#include "support/fake_transport.h"

#include <QTest>

using namespace kavri::backend;
using kavri::test::FakeRealtimeServer;
using kavri::test::FakeRequestContext;
using kavri::test::FakeTimers;

namespace {

// The client puts "realtime:" before a channel's name on the wire, so frames pushed by hand for
// channel "room" must carry this full topic.
const QString Topic = QStringLiteral("realtime:room");

// Joins a client to a scripted server and hand-moved timers. The member order matters: the
// client's initialiser calls options(), which reads the server and the timers, and takes the
// address of rest, so all three must be declared above the client. Don't copy or move a harness,
// since recorder() captures its address.
struct Harness
{
    FakeRealtimeServer server;
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>();
    FakeRequestContext rest;
    RealtimeClient client{QUrl(QStringLiteral("ws://127.0.0.1:54321/realtime/v1/websocket?apikey=k&vsn=1.0.0")),
                          QStringLiteral("test-key"), &rest, options()};
    QStringList statuses;

    // Runs while the client member is still being built, so it may only use members declared
    // before the client.
    RealtimeOptions options()
    {
        RealtimeOptions o;
        o.socketFactory = server.socketFactory();
        o.timers = timers;
        return o;
    }

    // Notes each status by name in the order it arrives and drops the message text. The callback
    // writes into this harness, which must still exist whenever a status is reported.
    RealtimeChannel::StatusCallback recorder()
    {
        return [this](ChannelStatus status, const QString &) { statuses << channelStatusName(status); };
    }

    // A channel on "room" with one row binding, subscribed over an open connection.
    std::shared_ptr<RealtimeChannel> roomChannel(const QString &filter = QStringLiteral("room_id=eq.5"))
    {
        // The join is sent but left unanswered, so a test decides itself whether the server
        // accepts it, refuses it or stays silent.
        auto channel = client.channel(QStringLiteral("room"));
        channel->onPostgresChanges({QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("messages"), filter},
                                   [](const PostgresChange &) {});
        channel->subscribe(recorder());
        // Asks for the current connection only once there is one, and accepts it only if it isn't
        // open yet, so that the helper also works on a client already connected.
        if (server.connectionCount() && !server.current().open)
            server.accept();
        return channel;
    }
};

// Compared as text, so key order counts too.
QString j(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Builds the payload of a postgres_changes frame. The id in "ids" says which binding the change
// belongs to, and the default of 100 is the first id the fake server hands out.
Json change(const char *type, Json record, Json old = Json::object(), qint64 id = 100)
{
    Json data{{"schema", "public"}, {"table", "messages"}, {"type", type}, {"commit_timestamp", "2026-01-01T00:00:00Z"}};
    // A bare {} argument arrives as a null Json, for which empty() is true as well, so a DELETE
    // written with {} carries no "record" key at all.
    if (!record.empty())
        data["record"] = record;
    if (!old.empty())
        data["old_record"] = old;
    return Json{{"ids", Json::array({id})}, {"data", data}};
}

} // namespace

// Each test builds its own Harness, so no state passes from one to the next. The usual path is to
// subscribe, accept the connection, answer the join, then push frames or advance the timers.
// Frames and timers take effect at once and are checked with QCOMPARE; REST answers come through
// the event loop and need QTRY_COMPARE.
class TestRealtimeClient : public QObject
{
    Q_OBJECT
private slots:
    // The server's reply lists the bindings it has set up, and the client compares them with those
    // it asked for. Any difference must end in CHANNEL_ERROR and a leave, even though the reply's
    // own status is "ok".
    void joinSendsTheConfigAndTokenAndPairsTheBindings_data()
    {
        QTest::addColumn<QString>("replyStatus");
        QTest::addColumn<QByteArray>("serverBindings");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("leaves");
        // The id exists only in the server's copy, so it can't count as a difference between the
        // two sides.
        const QByteArray same = R"([{"id":7,"event":"*","schema":"public","table":"messages","filter":"room_id=eq.5"}])";
        QTest::newRow("same bindings") << "ok" << same << QStringList{"SUBSCRIBED"} << false;
        QTest::newRow("other filter") << "ok"
                                      << QByteArray(R"([{"id":7,"event":"*","schema":"public","table":"messages","filter":"room_id=eq.6"}])")
                                      << QStringList{"CHANNEL_ERROR"} << true;
        QTest::newRow("other table") << "ok"
                                     << QByteArray(R"([{"id":7,"event":"*","schema":"public","table":"notes","filter":"room_id=eq.5"}])")
                                     << QStringList{"CHANNEL_ERROR"} << true;
        QTest::newRow("fewer bindings") << "ok" << QByteArray("[]") << QStringList{"CHANNEL_ERROR"} << true;
        // The "null" bindings are a filler: the error branch below replies with a reason and never
        // parses them.
        QTest::newRow("refused") << "error" << QByteArray("null") << QStringList{"CHANNEL_ERROR"} << false;
    }
    void joinSendsTheConfigAndTokenAndPairsTheBindings()
    {
        QFETCH(QString, replyStatus);
        QFETCH(QByteArray, serverBindings);
        QFETCH(QStringList, statuses);
        QFETCH(bool, leaves);
        Harness h;
        // Set before the subscribe, so that the very first join already carries the token in its
        // payload.
        h.client.setAuth(QStringLiteral("user-jwt"));
        auto channel = h.client.channel(QStringLiteral("room"));
        channel->onPostgresChanges({QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("messages"),
                                    QStringLiteral("room_id=eq.5")},
                                   [](const PostgresChange &) {});
        QCOMPARE(h.server.connectionCount(), 0); // nothing opens before a subscribe
        channel->subscribe(h.recorder());
        QCOMPARE(h.server.connectionCount(), 1);
        // The whole header list is compared: the key is the one given to the constructor, not the
        // "k" in the URL's query, and the user's token isn't among the headers.
        QCOMPARE(h.server.current().headers, (HttpHeaders{{"apikey", "test-key"}}));
        h.server.accept();

        const Json join = h.server.lastSent("phx_join");
        QCOMPARE(j(join["topic"]), j(Json("realtime:room")));
        // A join's ref is also its join_ref. Later frames of the channel repeat it, which ties
        // them to this join and not to an earlier one on the same topic.
        QCOMPARE(j(join["ref"]), j(join["join_ref"]));
        // Presence is "enabled":false because no presence callback was registered; the presence
        // test below shows the opposite case. The comparison is textual, so a change in the order
        // of the keys fails it too.
        QCOMPARE(j(join["payload"]), QString(
                 R"({"config":{"broadcast":{"ack":false,"self":false},"presence":{"key":"","enabled":false},)"
                 R"("postgres_changes":[{"event":"*","schema":"public","table":"messages","filter":"room_id=eq.5"}],)"
                 R"("private":false},"access_token":"user-jwt"})"));

        // The last argument, false, turns the reply into a refusal; without it the status is "ok".
        if (replyStatus == "ok")
            h.server.reply(join, Json{{"postgres_changes", Json::parse(serverBindings.toStdString())}});
        else
            h.server.reply(join, Json{{"reason", "InvalidJWTToken: Token has expired"}}, false);
        QCOMPARE(h.statuses, statuses);
        // After an "ok" the server holds a joined channel, so a client that rejects the bindings
        // has to leave it. After a refusal there is nothing on the server to leave.
        QCOMPARE(h.server.sentWith("phx_leave").size(), size_t(leaves ? 1 : 0));
        QCOMPARE(channel->isJoined(), statuses == QStringList{"SUBSCRIBED"});

        // A paired join delivers only its own binding's changes; a refused one tries again after 1 s;
        // a mismatch stays closed.
        h.timers->advance(1000);
        // The count includes the first join, so a refused channel shows 2 after one second, and a
        // paired or mismatched one still shows 1.
        const size_t joins = h.server.sentWith("phx_join").size();
        QCOMPARE(joins, size_t(replyStatus == "error" ? 2 : 1));
    }

    // Each script is a list of words that the test below turns into server frames or elapsed time.
    // The statuses are the full list expected at the end, so a status reported twice fails as
    // well.
    void statusesAfterAJoin_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("server closes") << QStringList{"ok", "close"} << QStringList{"SUBSCRIBED", "CLOSED"};
        QTest::newRow("channel fails, rejoins")
            << QStringList{"ok", "error", "wait", "ok"} << QStringList{"SUBSCRIBED", "CHANNEL_ERROR", "SUBSCRIBED"};
        // The system error alone gives CHANNEL_ERROR, and the close that follows adds CLOSED.
        // There is no "wait" here, so no rejoin comes between the two.
        QTest::newRow("token expires") << QStringList{"ok", "system-error", "close"}
                                       << QStringList{"SUBSCRIBED", "CHANNEL_ERROR", "CLOSED"};
        // The silence uses up the 10 s allowed for a join, the wait adds the 1 s before the next
        // attempt, and "ok" then answers that second join.
        QTest::newRow("join unanswered") << QStringList{"silence", "wait", "ok"} << QStringList{"TIMED_OUT", "SUBSCRIBED"};
        QTest::newRow("stale close ignored") << QStringList{"ok", "stale-close"} << QStringList{"SUBSCRIBED"};
    }
    void statusesAfterAJoin()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, statuses);
        Harness h;
        auto channel = h.roomChannel();
        for (const QString &step : script) {
            // Read afresh at every step, because a rejoin has a new ref and a close or error must
            // carry the ref of the latest join to be heeded.
            const Json join = h.server.lastSent("phx_join");
            if (step == "ok") {
                h.server.acceptJoins();
            } else if (step == "close") {
                h.server.push(Topic, "phx_close", Json::object(), join["ref"]);
            } else if (step == "stale-close") {
                // Ref 999 doesn't belong to the current join, so the close is taken as meant for
                // an older one and the channel stays subscribed.
                h.server.push(Topic, "phx_close", Json::object(), "999");
            } else if (step == "error") {
                h.server.push(Topic, "phx_error", Json::object(), join["ref"]);
            } else if (step == "system-error") {
                // This frame is sent without a ref, unlike the close and the error, so the client
                // has only the topic to match it by.
                h.server.push(Topic, "system", Json{{"status", "error"}, {"message", "Token has expired"}});
            } else if (step == "silence") {
                // The limit for a join is exactly 10 000 ms: nothing is reported at 9 999, and one
                // more millisecond brings TIMED_OUT. The check for an empty list needs this step
                // to come first in its script.
                h.timers->advance(9999);
                QVERIFY(h.statuses.isEmpty());
                h.timers->advance(1);
                // The late join is left on the server.
                QCOMPARE(j(h.server.lastSent("phx_leave")["join_ref"]), j(join["join_ref"]));
            } else if (step == "wait") {
                // The rejoin is due after exactly 1 000 ms. At 999 the last join is still the old
                // frame, and one millisecond later there is a new one with another ref.
                h.timers->advance(999);
                QCOMPARE(j(h.server.lastSent("phx_join")), j(join));
                h.timers->advance(1);
                QVERIFY(h.server.lastSent("phx_join")["ref"] != join["ref"]);
            }
        }
        // Comparing the whole list also catches a status that came too often or in the wrong
        // order.
        QCOMPARE(h.statuses, statuses);
    }

    void unansweredHeartbeatReconnectsWithBackOffRejoinsAndReloads()
    {
        Harness h;
        // Answers the first load only. The second answer is queued further down, just before the
        // connection comes back, so each load can be told apart by its rows.
        h.rest.fake().respondJson(200, Json::parse(R"([{"id":1,"body":"a"}])"));
        QList<Json> lists;
        QStringList errors;
        // The key column "id" identifies rows, and the filter limits both the load and the
        // changes. The three callbacks take the rows, an error and the end of the stream; the last
        // is left empty.
        auto stream = h.client.stream({QStringLiteral("messages"), {QStringLiteral("id")}, EqFilter{"room_id", "5"}},
                                      {[&](const Json &rows) { lists << rows; },
                                       [&](std::exception_ptr e) {
                                           try {
                                               std::rethrow_exception(e);
                                           } catch (const std::exception &x) {
                                               errors << QString::fromUtf8(x.what());
                                           }
                                       },
                                       {}});
        h.server.accept();
        h.server.acceptJoins();
        // The load's answer arrives through the event loop, so this has to wait, whereas the
        // frames above were handled at once.
        QTRY_COMPARE(lists.size(), 1);

        // A heartbeat goes out every 25 s on the topic "phoenix". The first, at 25 s, is answered.
        // The second, at 50 s, isn't, and at 75 s, when the next is due, the client closes the
        // connection.
        h.timers->advance(25'000);
        const Json first = h.server.lastSent("heartbeat", "phoenix");
        QCOMPARE(j(first["payload"]), j(Json::object()));
        h.server.reply(first);
        h.timers->advance(25'000);
        // A new ref shows that a second heartbeat was really sent, and lets its answer be told
        // from that of the first.
        QVERIFY(h.server.lastSent("heartbeat", "phoenix")["ref"] != first["ref"]);
        QVERIFY(h.server.current().open); // an answered heartbeat keeps the connection
        h.timers->advance(25'000);        // the second was never answered
        QVERIFY(h.server.current().closedByClient);
        QCOMPARE(h.server.current().closeReason, QStringLiteral("heartbeat timeout"));
        // Losing the connection reports one error but doesn't end the stream: the same stream
        // delivers rows again once the channel has rejoined.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith("CHANNEL_ERROR"), qPrintable(errors[0]));

        // Back-off 1, 2, 5, 10, 10 s between attempts that fail.
        for (int delay : {1000, 2000, 5000, 10000, 10000}) {
            // For a delay of 2000 ms, nothing opens after 1999 and one new connection appears at
            // 2000. The refusal at the end of each round is what starts the next, longer delay;
            // the repeated 10 000 shows where the delays stop growing.
            const int before = h.server.connectionCount();
            h.timers->advance(delay - 1);
            QCOMPARE(h.server.connectionCount(), before);
            h.timers->advance(1);
            QCOMPARE(h.server.connectionCount(), before + 1);
            h.server.refuse();
        }
        QCOMPARE(errors.size(), 1); // a channel already failed is not reported again per attempt

        // The fifth refusal started another delay of 10 s, so this opens the sixth attempt, the
        // first to be accepted.
        h.timers->advance(10'000);
        // Row 2 was added while the client was offline, so no change frame ever told of it. Only
        // loading the rows again after the rejoin can bring it in. The answer must be queued
        // before the join is accepted, since that starts the load.
        h.rest.fake().respondJson(200, Json::parse(R"([{"id":1,"body":"a"},{"id":2,"body":"sent meanwhile"}])"));
        h.server.accept();
        h.server.acceptJoins();
        QTRY_COMPARE(lists.size(), 2);
        QCOMPARE(lists.back().size(), size_t(2));
        // One load per successful join: the five refused attempts caused none.
        QCOMPARE(h.rest.fake().requestCount(), 2);
    }

    // A new token is pushed at once to channels that have joined. A channel still joining has
    // already sent its join with the old state, so it takes the new token when it next joins.
    void renewedTokenGoesToEveryJoinedChannel()
    {
        Harness h;
        auto a = h.client.channel(QStringLiteral("a"));
        auto b = h.client.channel(QStringLiteral("b"));
        a->subscribe();
        b->subscribe();
        h.server.accept();
        h.server.acceptJoins();
        // Created after acceptJoins(), so its join stays unanswered while the token changes.
        auto late = h.client.channel(QStringLiteral("late"));
        late->subscribe(); // joining, not joined yet

        h.client.setAuth(QStringLiteral("jwt-2"));
        h.client.setAuth(QStringLiteral("jwt-2")); // unchanged: nothing more
        const auto pushed = h.server.sentWith("access_token");
        // Two frames, for a and b only: none for the channel still joining, and none for the
        // second, identical setAuth().
        QCOMPARE(pushed.size(), size_t(2));
        // The frames come in the order the channels were made, which is what lets them be paired
        // with a and b by position.
        for (const auto &[frame, channel] : {std::pair{pushed[0], a}, std::pair{pushed[1], b}}) {
            QCOMPARE(j(frame["topic"].get<std::string>()), j(channel->topic().toStdString()));
            QCOMPARE(j(frame["payload"]), j(Json({{"access_token", "jwt-2"}})));
            // The push must name the join it belongs to, so its join_ref is the ref of that
            // channel's own join.
            QCOMPARE(j(frame["join_ref"]), j(h.server.lastSent("phx_join", channel->topic())["ref"]));
        }
        // The channel still joining gets the new token with its next join.
        h.server.reply(h.server.lastSent("phx_join", late->topic()), Json::object(), false);
        // The refusal above leads to a rejoin after 1 s, and that join's payload is built anew
        // with the token then in force.
        h.timers->advance(1000);
        QCOMPARE(j(h.server.lastSent("phx_join", late->topic())["payload"]["access_token"]), j(Json("jwt-2")));
    }

    // Changes that arrive between the join and the load's answer must not be lost. The stream
    // holds them back and applies them to the loaded rows before it delivers its first list.
    void rowStreamKeepsChangesArrivingDuringItsLoad()
    {
        Harness h;
        h.rest.fake().respondJson(200, Json::parse(R"([{"id":1,"body":"a"},{"id":2,"body":"b"}])"));
        QList<Json> lists;
        auto stream = h.client.stream({QStringLiteral("messages"), {QStringLiteral("id")}, EqFilter{"room_id", "5"}},
                                      {[&](const Json &rows) { lists << rows; }, {}, {}});
        h.server.accept();
        const Json join = h.server.lastSent("phx_join");
        // The same EqFilter becomes "room_id=eq.5" in the channel's binding here and in the REST
        // query checked below, so both sources cover the same rows.
        QCOMPARE(j(join["payload"]["config"]["postgres_changes"][0]["filter"]), j(Json("room_id=eq.5")));
        QVERIFY(join["topic"].get<std::string>().starts_with("realtime:public:messages:"));
        h.server.acceptJoins();
        // The end of the topic is chosen by the client, so the test reads it from the join instead
        // of writing it out.
        const QString topic = QString::fromStdString(join["topic"].get<std::string>());
        const qint64 id = 100; // the fake server's first binding id
        // The snapshot's answer is still on its way.
        h.server.push(topic, "postgres_changes", change("INSERT", {{"id", 3}, {"body", "c"}}, {}, id));
        h.server.push(topic, "postgres_changes", change("UPDATE", {{"id", 1}, {"body", "a2"}}, {{"id", 1}}, id));
        h.server.push(topic, "postgres_changes", change("DELETE", {}, {{"id", 2}}, id));
        h.server.push(topic, "postgres_changes", change("INSERT", {{"id", 4}}, {}, 555)); // another binding
        // Nothing has run the event loop since the join, so the load's answer can't have arrived,
        // and the changes alone must not produce a list.
        QVERIFY(lists.isEmpty());
        QTRY_COMPARE(lists.size(), 1);
        // Loaded rows 1 and 2 meet the held changes: 3 is appended, 1 is replaced in place and 2
        // is removed. Row 4 is missing because its binding id, 555, isn't the stream's.
        QCOMPARE(j(lists[0]), QString(R"([{"id":1,"body":"a2"},{"id":3,"body":"c"}])"));
        QCOMPARE(kavri::test::sentQuery(h.rest.fake().lastRequest()), QStringLiteral("select=*&room_id=eq.5"));

        // Live changes: an update of an unknown row appends it, a delete by key removes.
        h.server.push(topic, "postgres_changes", change("UPDATE", {{"id", 9}, {"body", "z"}}, {{"id", 9}}, id));
        h.server.push(topic, "postgres_changes", change("DELETE", {}, {{"id", 3}, {"body", "c"}}, id));
        // One list from the load plus one for each of the two live changes, which are applied as
        // soon as they arrive.
        QCOMPARE(lists.size(), 3);
        QCOMPARE(j(lists[2]), QString(R"([{"id":1,"body":"a2"},{"id":9,"body":"z"}])"));

        stream->cancel();
        QCOMPARE(j(h.server.lastSent("phx_leave")["topic"]), j(Json(topic.toStdString())));
        QVERIFY(h.server.current().closedByClient); // the last channel closes the connection
        // Cancelling delivers no further list.
        QCOMPARE(lists.size(), 3);
    }

    // Unlike a lost connection, which the stream outlives, a failed load is final: one error, then
    // the stream is inactive and its channel is left and removed from the client.
    void rowStreamEndsWhenItsLoadFails()
    {
        Harness h;
        h.rest.fake().respondJson(500, Json{{"message", "boom"}, {"code", "XX000"}});
        int errors = 0;
        // The stream names just a table, with no key columns and no filter.
        auto stream = h.client.stream({QStringLiteral("messages")}, {[](const Json &) {}, [&](std::exception_ptr) { ++errors; }, {}});
        h.server.accept();
        h.server.acceptJoins();
        QTRY_COMPARE(errors, 1);
        QVERIFY(!stream->isActive());
        QCOMPARE(h.server.sentWith("phx_leave").size(), size_t(1));
        QVERIFY(h.client.channels().empty());
    }

    void aStreamProviderFollowsTheRowsAndLeavesWhenRebuilt()
    {
        using namespace kavri::state;
        Harness h;
        // The two answers are used in order: one row for the first build, two for the rebuild. The
        // counts 1 and 2 thus show which load the provider's value came from.
        h.rest.fake().respondJson(200, Json::parse(R"([{"id":1}])"));
        h.rest.fake().respondJson(200, Json::parse(R"([{"id":1},{"id":2}])"));
        // The provider's value is the result of the mapping function, here the number of rows, and
        // not the rows themselves.
        const StreamProvider<int> countProvider{"countProvider", [&h](Ref &ref, StreamSink<int> sink) {
            followRowStream<int>(ref, sink, h.client, {QStringLiteral("messages")},
                                 [](const Json &rows) { return int(rows.size()); });
        }};
        ProviderContainer container;
        auto subscription = container.listen(countProvider, [] {});
        // Lets pending events run before the server accepts, so that the connection is there to be
        // accepted.
        QCoreApplication::processEvents();
        h.server.accept();
        h.server.acceptJoins();
        // The fallback -1 can't be a row count, so "no value yet" is never mistaken for an empty
        // table.
        QTRY_COMPARE(container.read(countProvider).valueOr(-1), 1);
        // Kept before the rebuild, because afterwards position 0 holds another channel.
        const QString first = h.client.channels().at(0)->topic();

        container.invalidate(countProvider); // the old channel is left, a new one joined
        QTRY_COMPARE(h.server.sentWith("phx_leave").size(), size_t(1));
        QCOMPARE(j(h.server.lastSent("phx_leave")["topic"]), j(Json(first.toStdString())));
        QTRY_COMPARE(h.client.channels().size(), size_t(1));
        // Leaving the last channel closes the connection, so the new channel may need a fresh one.
        // If the new channel joined in time, the old connection is still open and must not be
        // accepted again.
        if (!h.server.current().open)
            h.server.accept();
        h.server.acceptJoins();
        QTRY_COMPARE(container.read(countProvider).valueOr(-1), 2);
    }

    // One key can be present several times, for instance from two devices, each with its own meta.
    // Joins and leaves work on single metas, and a key disappears with its last one.
    void presenceKeepsSeveralMetasPerKeyAndFollowsDiffs()
    {
        Harness h;
        auto channel = h.client.channel(QStringLiteral("typing:c1"));
        // Entries read as type, key and number of metas changed, so "join u1 2" means that two
        // metas appeared under u1.
        QStringList events;
        const auto record = [&](const PresenceEvent &e) {
            if (e.type == PresenceEventType::sync)
                events << QStringLiteral("sync");
            else
                events << QStringLiteral("%1 %2 %3")
                              .arg(e.type == PresenceEventType::join ? "join" : "leave", e.key)
                              .arg(e.changedMetas.size());
        };
        // One recorder serves all three types, so the list also shows the order between joins,
        // leaves and syncs.
        for (auto type : {PresenceEventType::sync, PresenceEventType::join, PresenceEventType::leave})
            channel->onPresence(type, record);
        channel->untrack(); // before joining: harmless
        // Tracking before the join is remembered, not sent: no presence frame goes out until the
        // server has answered the join, and then the client sends it unasked.
        channel->track(Json{{"user_id", "me"}});
        channel->subscribe();
        h.server.accept();
        const Json join = h.server.lastSent("phx_join");
        // Registering presence callbacks before the subscribe is what sets "enabled" to true in
        // the join.
        QCOMPARE(j(join["payload"]["config"]["presence"]), j(Json({{"key", ""}, {"enabled", true}})));
        QVERIFY(h.server.sentWith("presence").empty());
        // The channel asked for no row changes, so an empty list of bindings is the matching
        // answer here.
        h.server.reply(join, Json{{"postgres_changes", Json::array()}});
        const Json track = h.server.lastSent("presence");
        QCOMPARE(j(track["payload"]), j(Json({{"type", "presence"}, {"event", "track"}, {"payload", {{"user_id", "me"}}}})));
        QCOMPARE(j(track["join_ref"]), j(join["ref"]));

        const QString topic = channel->topic();
        // A diff before the first state waits for it.
        h.server.push(topic, "presence_diff",
                      Json::parse(R"({"joins":{"u2":{"metas":[{"phx_ref":"r3","user_id":"u2"}]}},"leaves":{}})"));
        QVERIFY(events.isEmpty());
        h.server.push(topic, "presence_state", Json::parse(R"({"u1":{"metas":[{"phx_ref":"r1","user_id":"u1"},
                                                                              {"phx_ref":"r2","user_id":"u1"}]}})"));
        // The state is applied first and the waiting diff after it, with a single sync once both
        // are in.
        QCOMPARE(events, (QStringList{"join u1 2", "join u2 1", "sync"}));
        QCOMPARE(channel->presenceState().at("u1").size(), size_t(2));
        // The server's phx_ref reaches the callers as presence_ref and moves behind the meta's
        // other fields.
        QCOMPARE(j(channel->presenceState().at("u1")[1]), j(Json({{"user_id", "u1"}, {"presence_ref", "r2"}})));

        events.clear();
        h.server.push(topic, "presence_diff",
                      Json::parse(R"({"joins":{},"leaves":{"u1":{"metas":[{"phx_ref":"r1"}]},"u2":{"metas":[{"phx_ref":"r3"}]}}})"));
        // Leaves are matched by phx_ref. u1 loses r1 and keeps r2, while u2 loses its only meta.
        QCOMPARE(events, (QStringList{"leave u1 1", "leave u2 1", "sync"}));
        QCOMPARE(channel->presenceState().size(), size_t(1)); // an emptied key goes
        QCOMPARE(j(channel->presenceState().at("u1")[0]["presence_ref"]), j(Json("r2")));

        // A new state: missing keys leave, new ones join.
        events.clear();
        h.server.push(topic, "presence_state", Json::parse(R"({"u3":{"metas":[{"phx_ref":"r9"}]}})"));
        // The new state is compared with the one held: u3 is new, and u1 with its remaining r2 is
        // gone. Joins are reported before leaves, and the sync comes last.
        QCOMPARE(events, (QStringList{"join u3 1", "leave u1 1", "sync"}));

        channel->untrack();
        QCOMPARE(j(h.server.lastSent("presence")["payload"]), j(Json({{"type", "presence"}, {"event", "untrack"}})));
        // Removing the channel ends its callbacks, so the state pushed next must leave the cleared
        // list empty.
        h.client.removeChannel(channel);
        events.clear();
        h.server.push(topic, "presence_state", Json::object()); // after leaving: not heard
        QVERIFY(events.isEmpty());
    }
};

// Runs the tests with a QCoreApplication and no GUI, which still gives them the event loop that
// QTRY_COMPARE needs. The moc include below is required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestRealtimeClient)
#include "tst_realtime_client.moc"
