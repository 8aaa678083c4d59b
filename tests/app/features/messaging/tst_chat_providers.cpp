// Chat data over the fake transport and the scripted realtime server: what each operation sends,
// how the list follows the row stream, the unread counter, the conversation lookup and typing.

#include "app/features/messaging/chat_test_support.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/messaging/providers/typing_provider.h"
#include "features/messaging/providers/unread_count_provider.h"
#include "support/async.h"

#include <QTest>

using kavri::backend::Json;
using namespace kavri::messaging;
using namespace kavri::test;
using kavri::state::AsyncValue;
using kavri::state::ProviderContainer;

namespace {

// Runs the chat, unread count, conversation lookup and typing providers against a scripted backend
// and compares what leaves the client, as request lines, JSON bodies and realtime frames, with
// exact expected text. A test builds a ChatBackend, passes its overrides to a ProviderContainer,
// and then drives the provider through HTTP answers, realtime frames or fake timers. The backend
// has to be declared before the container, because the overrides hold a pointer to its client and
// locals are destroyed in reverse order. Where earlier requests would get in the way, the request
// count is taken just before the operation and used as an offset, so that only what the operation
// caused is compared.
const QString Me = QStringLiteral("me");
// The ordered load of the list. It differs from Snapshot, the read that follows the stream's join,
// only by the order clause, and that difference is how a test tells the two apart in the request
// log.
const QString Fetch = QStringLiteral("GET messages?select=*&conversation_id=eq.c1&order=created_at.asc.nullslast");
const QString Snapshot = QStringLiteral("GET messages?select=*&conversation_id=eq.c1");

QStringList ids(const QList<ChatMessage> &list)
{
    // Reduces a list to its ids in order, so one comparison checks membership, order and the
    // absence of duplicates.
    QStringList out;
    for (const ChatMessage &m : list)
        out << m.id();
    return out;
}

// Lets the event loop run until nothing is pending for a moment.
void settle()
{
    // A fixed 30 ms of real time with events being processed. No condition is checked, so work
    // that needs longer is missed by the comparisons that follow.
    QTest::qWait(30);
}

// One entry of a presence "metas" list. The ref names that single entry, so a leave has to carry
// the same ref as the join it ends, as "r2" does in typingFollowsOthersOnly.
Json presenceMeta(const char *user, bool typing, const char *ref)
{
    return Json{{"user_id", user}, {"is_typing", typing}, {"phx_ref", ref}};
}

} // namespace

class TestChatProviders : public QObject
{
    Q_OBJECT
private slots:
    void listFollowsTheStream()
    {
        ChatBackend b(Me);
        ProviderContainer container(b.overrides());
        // The handler serialises the rows anew for each GET, so they must be in place before
        // listening starts the first load, and a later change shows only in the requests made
        // after it.
        b.rows = Json::array({chatMessage("m1", "u2", "2026-03-05T09:00:00Z")});
        auto subscription = container.listen(chatNotifierProvider(QStringLiteral("c1")), [] {});
        QCOMPARE(ids(runTask(container.readFuture(chatNotifierProvider(QStringLiteral("c1"))))), QStringList{"m1"});
        QCOMPARE(requestLines(b.backend.fake()), QStringList{Fetch});

        // The stream's channel is bound to the conversation's rows.
        b.joinAll();
        // The join frame is kept because only the prefix of its topic is checked here. The event
        // pushed further down has to go to the same topic, whatever its ending is.
        const Json join = b.server().lastSent(QStringLiteral("phx_join"));
        QCOMPARE(QString::fromStdString(join["topic"].get<std::string>()).startsWith(QStringLiteral("realtime:")), true);
        const Json binding = join["payload"]["config"]["postgres_changes"][0];
        QCOMPARE(binding["table"].get<std::string>(), std::string("messages"));
        QCOMPARE(binding["filter"].get<std::string>(), std::string("conversation_id=eq.c1"));

        // The first delivery loads the list again, ordered, whatever rows it carried.
        b.rows.push_back(chatMessage("m2", "me", "2026-03-05T09:01:00Z"));
        // m2 was added to the backend's table only and no change event announced it, so it can
        // reach the list only through a request made after the join.
        settle();
        // The initial load, the stream's own read once joined, and the ordered load set off by
        // that read, in this order.
        QCOMPARE(requestLines(b.backend.fake()), (QStringList{Fetch, Snapshot, Fetch}));
        QCOMPARE(ids(container.read(chatNotifierProvider(QStringLiteral("c1"))).value()), (QStringList{"m1", "m2"}));

        // A change event loads it again; a failed reload leaves the list.
        b.failing << QStringLiteral("GET messages");
        // The topic is taken from the join frame, since an event pushed to another topic would not
        // belong to this channel.
        const Json topic = join["topic"];
        // The record m3 is in the event but not in the backend's rows, and the reload is set to
        // fail. If m3 turned up in the list, the event's record would have been merged directly
        // instead of only causing a reload.
        b.server().push(QString::fromStdString(topic.get<std::string>()), QStringLiteral("postgres_changes"),
                        Json{{"ids", Json::array({100})},
                             {"data", Json{{"schema", "public"}, {"table", "messages"}, {"type", "INSERT"},
                                           {"commit_timestamp", "2026-03-05T09:02:00Z"},
                                           {"record", chatMessage("m3", "u2", "2026-03-05T09:02:00Z")}}}});
        settle();
        // The refused reload is logged as well: three requests from before plus this one make 4.
        // Without this check the unchanged list below could also mean that the event was ignored.
        QCOMPARE(requestLines(b.backend.fake()).size(), 4);
        const auto value = container.read(chatNotifierProvider(QStringLiteral("c1")));
        // The failed reload must not replace the state with an error either; the value from the
        // last good load stays readable.
        QVERIFY(!value.hasError());
        QCOMPARE(ids(value.value()), (QStringList{"m1", "m2"}));
    }

    void sendingAndDeleting()
    {
        ChatBackend b(Me);
        ProviderContainer container(b.overrides());
        auto subscription = container.listen(chatNotifierProvider(QStringLiteral("c1")), [] {});
        runTask(container.readFuture(chatNotifierProvider(QStringLiteral("c1"))));
        auto &chat = container.read(chatNotifierProvider(QStringLiteral("c1")).notifier);
        // The initial load is already counted here, so index `before` is the first request caused
        // by the operations below.
        const int before = b.backend.fake().requestCount();

        runTask(chat.sendMessage(QStringLiteral("  Hello  ")));
        runTask(chat.sendImage(QStringLiteral("me/p.jpg")));
        runTask(chat.deleteMessage(QStringLiteral("m9")));
        // Each send is followed by an ordered reload, while the delete sends its one request and
        // no reload. The realtime connection is never accepted in this test, so no stream reads
        // mix into the sequence.
        QCOMPARE(requestLines(b.backend.fake(), before),
                 (QStringList{"POST messages", Fetch, "POST messages", Fetch, "DELETE messages?id=eq.m9"}));
        const auto &sent = b.backend.fake().requests();
        // The provider sends the text as it was given, outer spaces included; trimming happens
        // before this call, in the screen. The bodies are compared as bytes, so the order of the
        // keys counts too.
        QCOMPARE(sentBody(sent.at(before)),
                 QByteArray(R"({"conversation_id":"c1","sender_id":"me","message_type":"text","content":"  Hello  ","status":"sent"})"));
        // The offset is 2 because the reload after the first send lies between the two inserts. An
        // image message still carries a content key, with an empty string.
        QCOMPARE(sentBody(sent.at(before + 2)),
                 QByteArray(R"({"conversation_id":"c1","sender_id":"me","message_type":"image","content":"","attachment_url":"me/p.jpg","status":"sent"})"));
        // With this preference PostgREST returns no inserted row, so a new message gets into the
        // list through the reload that follows the insert.
        QCOMPARE(sent.at(before).header("Prefer"), QByteArray("return=minimal"));

        // A refused insert reaches the caller.
        b.failing << QStringLiteral("POST messages");
        // The failure is switched on only now, after the successful sends. runTask passes the
        // exception on, which is what lets the screen keep the typed text and report the reason.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(chat.sendMessage(QStringLiteral("blocked"))));
    }

    void signedOutSendsNothing()
    {
        ChatBackend b(std::nullopt);
        ProviderContainer container(b.overrides());
        auto subscription = container.listen(chatNotifierProvider(QStringLiteral("c1")), [] {});
        // Signed out the list still loads, so the count is taken after this request and covers the
        // three operations alone.
        runTask(container.readFuture(chatNotifierProvider(QStringLiteral("c1"))));
        auto &chat = container.read(chatNotifierProvider(QStringLiteral("c1")).notifier);
        const int before = b.backend.fake().requestCount();
        runTask(chat.sendMessage(QStringLiteral("hello")));
        runTask(chat.sendImage(QStringLiteral("x.jpg")));
        runTask(chat.markRead());
        // The operations must also finish without an exception, since one thrown through runTask
        // would end the test before this line.
        QCOMPARE(requestLines(b.backend.fake(), before), QStringList());
    }

    // The procedure first; when it fails, only the other side's unread rows are updated, and a
    // failure of that update ends quietly.
    void markRead_data()
    {
        // The two columns are written differently: "failing" holds the method and the last path
        // segment without a query, which is what the fake backend matches, while "expected" holds
        // complete request lines.
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("expected");
        const QString rpc = QStringLiteral("POST rpc/mark_conversation_read");
        // The fallback has to state the limits itself: this conversation, rows of other senders,
        // and rows not yet read. Without the sender filter the user's own messages would be marked
        // as read.
        const QString update = QStringLiteral("PATCH messages?conversation_id=eq.c1&sender_id=neq.me&status=neq.read");
        QTest::newRow("procedure answers") << QStringList() << QStringList{rpc};
        QTest::newRow("procedure fails") << QStringList{"POST mark_conversation_read"} << QStringList{rpc, update};
        QTest::newRow("both fail") << QStringList{"POST mark_conversation_read", "PATCH messages"} << QStringList{rpc, update};
    }
    void markRead()
    {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, expected);
        ChatBackend b(Me);
        ProviderContainer container(b.overrides());
        auto subscription = container.listen(chatNotifierProvider(QStringLiteral("c1")), [] {});
        runTask(container.readFuture(chatNotifierProvider(QStringLiteral("c1"))));
        // Set after the initial load, so that the failures concern only the requests made by
        // markRead.
        b.failing = failing;
        const int before = b.backend.fake().requestCount();
        // In the "both fail" row this call must still return normally; an exception here would
        // fail the test.
        runTask(container.read(chatNotifierProvider(QStringLiteral("c1")).notifier).markRead());
        QCOMPARE(requestLines(b.backend.fake(), before), expected);
        QCOMPARE(sentBody(b.backend.fake().requests().at(before)), QByteArray(R"({"p_conversation":"c1"})"));
        // Two expected requests mean that the fallback ran, so the last request is the update and
        // its body can be checked.
        if (expected.size() == 2)
            QCOMPARE(sentBody(b.backend.fake().lastRequest()), QByteArray(R"({"status":"read"})"));
    }

    void unreadCountSignedOut()
    {
        ChatBackend b(std::nullopt);
        ProviderContainer container(b.overrides());
        QList<int> seen;
        auto subscription = container.listen(unreadCountProvider, [&](const AsyncValue<int> &v) {
            if (v.hasValue())
                seen << v.value();
        }, true);
        settle();
        // Exactly one value, a plain 0. The two checks below add that neither an HTTP request nor
        // a realtime connection is needed to arrive at it.
        QCOMPARE(seen, QList<int>{0});
        QCOMPARE(b.backend.fake().requestCount(), 0);
        QCOMPARE(b.server().connectionCount(), 0);
    }

    void unreadCountCountsThenFollowsTheTable()
    {
        ChatBackend b(Me);
        ProviderContainer container(b.overrides());
        // The first count asks for ids only, so the rows need nothing else; the number of rows
        // returned is the count.
        b.rows = Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}});
        QList<int> seen;
        // Values that are still marked as loading are skipped, so an old count carried through a
        // reload is not recorded as a new one.
        auto subscription = container.listen(unreadCountProvider, [&](const AsyncValue<int> &v) {
            if (v.hasValue() && !v.isLoading())
                seen << v.value();
        });
        // The channel has not been joined yet, so the first count must come from the HTTP request
        // alone.
        settle();
        QCOMPARE(requestLines(b.backend.fake()), QStringList{"GET messages?select=id&sender_id=neq.me&status=neq.read"});
        QCOMPARE(seen, QList<int>{2});

        // The whole table, no filter; a row without status counts as unread, own rows never.
        Json noStatus = chatMessage("m3", "u2", "2026-03-05T09:00:00Z");
        noStatus.erase("status");
        // Of these four, m1 (sent by u2) and m3 (no status) count, m2 is read and m4 is the user's
        // own, which gives 2.
        b.rows = Json::array({chatMessage("m1", "u2", "2026-03-05T09:00:00Z", "sent"),
                              chatMessage("m2", "u2", "2026-03-05T09:00:00Z", "read"), noStatus,
                              chatMessage("m4", "me", "2026-03-05T09:00:00Z", "sent")});
        b.joinAll();
        settle();
        const Json binding = b.server().lastSent(QStringLiteral("phx_join"))["payload"]["config"]["postgres_changes"][0];
        QCOMPARE(binding["table"].get<std::string>(), std::string("messages"));
        // The channel covers every row of the table, so own and read messages have to be sorted
        // out on the client, which is why the rows above mix all the kinds.
        QVERIFY(!binding.contains("filter"));
        QCOMPARE(requestLines(b.backend.fake()).last(), QStringLiteral("GET messages?select=*"));
        // The second 2 equals the first, so it is the length of this list that shows the joined
        // stream delivered a count of its own.
        QCOMPARE(seen, (QList<int>{2, 2}));
    }

    void lookup_data()
    {
        // "mine" and "shared" are the backend's answers to the first and the second query.
        // "expected" holds either the conversation id or the error text, because the test puts
        // both into the same string.
        QTest::addColumn<QString>("other");
        QTest::addColumn<Json>("mine");
        QTest::addColumn<Json>("shared");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("requests");
        const QString mineQuery = QStringLiteral("GET conversation_participants?select=conversation_id&user_id=eq.me");
        const QString sharedQuery = QStringLiteral(
            "GET conversation_participants?select=conversation_id&user_id=eq.u2&conversation_id=in.(\"c1\",\"c2\")&limit=1");
        QTest::newRow("shared conversation") << "u2" << Json::array({Json{{"conversation_id", "c1"}}, Json{{"conversation_id", "c2"}}})
                                             << Json::array({Json{{"conversation_id", "c2"}}}) << "c2"
                                             << QStringList{mineQuery, sharedQuery};
        // With nothing shared, a conversation is created first, since its id is needed for the
        // participants, and both participants then go out in one insert.
        QTest::newRow("none shared") << "u2" << Json::array({Json{{"conversation_id", "c1"}}, Json{{"conversation_id", "c2"}}})
                                     << Json::array() << "new-c"
                                     << QStringList{mineQuery, sharedQuery, "POST conversations?select=*",
                                                    "POST conversation_participants?columns=\"conversation_id\",\"user_id\""};
        // Without any conversations of one's own there are no ids to put into the second query's
        // list, so that query is left out and creation follows at once.
        QTest::newRow("no conversations yet") << "u2" << Json::array() << Json::array() << "new-c"
                                              << QStringList{mineQuery, "POST conversations?select=*",
                                                             "POST conversation_participants?columns=\"conversation_id\",\"user_id\""};
        // The refusal comes before any request, hence the empty request list.
        QTest::newRow("myself") << "me" << Json::array() << Json::array() << "Cannot chat with yourself" << QStringList();
    }
    void lookup()
    {
        QFETCH(QString, other);
        QFETCH(Json, mine);
        QFETCH(Json, shared);
        QFETCH(QString, expected);
        QFETCH(QStringList, requests);
        ChatBackend b(Me);
        // This replaces the handler installed by ChatBackend, so its `rows` and `failing` have no
        // effect in this test.
        b.backend.fake().setHandler([&](const kavri::backend::HttpRequest &r) -> kavri::backend::HttpResponse {
            // The queries are told apart by the user they filter on: the first asks for "me", the
            // second for the other user.
            if (r.method == "GET")
                return {200, {}, QByteArray::fromStdString((sentQuery(r).contains("user_id=eq.me") ? mine : shared).dump())};
            // The leading slash and the match at the end keep "/conversation_participants" out of
            // this branch.
            if (sentPath(r).endsWith("/conversations"))
                return {201, {}, R"({"id":"new-c"})"};
            return {201, {}, {}};
        });
        ProviderContainer container(b.overrides());
        QString result;
        // The error text becomes the result, so that success and refusal can be compared through
        // the same column.
        try {
            result = runTask(container.readFuture(getOrCreateConversationProvider(other)));
        } catch (const std::exception &e) {
            result = QString::fromUtf8(e.what());
        }
        QCOMPARE(result, expected);
        QCOMPARE(requestLines(b.backend.fake()), requests);
        // Both new rows travel in a single request body, so the conversation is never sent off
        // with only one of its two members.
        if (expected == QLatin1String("new-c"))
            QCOMPARE(sentBody(b.backend.fake().lastRequest()),
                     QByteArray(R"([{"conversation_id":"new-c","user_id":"me"},{"conversation_id":"new-c","user_id":"u2"}])"));
    }

    void lookupSignedOutAndFailureNotKept()
    {
        {
            ChatBackend b(std::nullopt);
            ProviderContainer container(b.overrides());
            QVERIFY_THROWS_EXCEPTION(std::exception, runTask(container.readFuture(getOrCreateConversationProvider("u2"))));
            QCOMPARE(b.backend.fake().requestCount(), 0);
        }
        ChatBackend b(Me);
        int calls = 0;
        b.backend.fake().setHandler([&](const kavri::backend::HttpRequest &) -> kavri::backend::HttpResponse {
            ++calls;
            // Only the first request fails. Later ones all get the same row, which serves as an
            // answer to both the first and the second query.
            if (calls == 1)
                return {400, {}, R"({"message":"bad request","code":"PGRST100"})"};
            return {200, {}, R"([{"conversation_id":"c1"}])"};
        });
        ProviderContainer container(b.overrides());
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(container.readFuture(getOrCreateConversationProvider("u2"))));
        settle();
        // Asked again, not answered from the failure.
        QCOMPARE(runTask(container.readFuture(getOrCreateConversationProvider("u2"))), QStringLiteral("c1"));
        // One failed query from the first attempt, then both queries of the second attempt: 1 + 2
        // = 3. A remembered failure would have left the count at 1.
        QCOMPARE(calls, 3);
    }

    void typingTracksOnlyOnceJoinedAndStops3SecondsAfterTheLastKey()
    {
        ChatBackend b(Me);
        ProviderContainer container(b.overrides());
        auto subscription = container.listen(typingProvider(QStringLiteral("c1")), [] {});
        auto &typing = container.read(typingProvider(QStringLiteral("c1")).notifier);
        const QString topic = QStringLiteral("realtime:typing:c1");

        typing.userStartedTyping(); // not joined yet: nothing
        b.joinAll();
        QVERIFY(typing.isSubscribed());
        // The key pressed before the join is dropped rather than queued: joining sends no presence
        // frame for it.
        QCOMPARE(b.server().sentWith(QStringLiteral("presence"), topic).size(), size_t(0));

        typing.userStartedTyping();
        const auto tracked = b.server().sentWith(QStringLiteral("presence"), topic);
        QCOMPARE(tracked.size(), size_t(1));
        QCOMPARE(tracked[0]["payload"]["event"].get<std::string>(), std::string("track"));
        QCOMPARE(tracked[0]["payload"]["payload"].dump(), std::string(R"({"user_id":"me","is_typing":true})"));

        // With the first key at 0 ms and the second at 2000 ms, the clock reaches 4999 ms below
        // with just the two track frames sent, so the first key's deadline of 3000 ms no longer
        // applies. One more millisecond makes 3000 ms since the second key, and the untrack frame
        // goes out.
        b.typingTimers->advance(2000);
        typing.userStartedTyping(); // the second key, 2 s later
        b.typingTimers->advance(2999);
        QCOMPARE(b.server().sentWith(QStringLiteral("presence"), topic).size(), size_t(2));
        b.typingTimers->advance(1);
        const auto frames = b.server().sentWith(QStringLiteral("presence"), topic);
        QCOMPARE(frames.size(), size_t(3));
        QCOMPARE(frames.back()["payload"]["event"].get<std::string>(), std::string("untrack"));
        // No timer may stay behind after the untrack, otherwise a later one could end a new spell
        // of typing too early.
        QVERIFY(b.typingTimers->pendingDelays().empty());
    }

    void typingFollowsOthersOnly()
    {
        ChatBackend b(Me);
        ProviderContainer container(b.overrides());
        auto subscription = container.listen(typingProvider(QStringLiteral("c1")), [] {});
        b.joinAll();
        const QString topic = QStringLiteral("realtime:typing:c1");
        auto typing = [&] { return container.read(typingProvider(QStringLiteral("c1"))); };

        // The user's own presence comes back from the server like anyone else's and must not count
        // as typing.
        b.server().push(topic, QStringLiteral("presence_diff"),
                        Json{{"joins", Json{{"k-me", Json{{"metas", Json::array({presenceMeta("me", true, "r1")})}}}}},
                             {"leaves", Json::object()}});
        QCOMPARE(typing(), false);
        // Two others join in a single frame under separate keys, so that they can leave one at a
        // time below.
        b.server().push(topic, QStringLiteral("presence_diff"),
                        Json{{"joins", Json{{"k-a", Json{{"metas", Json::array({presenceMeta("u2", true, "r2")})}}},
                                            {"k-b", Json{{"metas", Json::array({presenceMeta("u3", true, "r3")})}}}}},
                             {"leaves", Json::object()}});
        QCOMPARE(typing(), true);
        b.server().push(topic, QStringLiteral("presence_diff"),
                        Json{{"joins", Json::object()},
                             {"leaves", Json{{"k-a", Json{{"metas", Json::array({presenceMeta("u2", true, "r2")})}}}}}});
        QCOMPARE(typing(), true); // the second one still types
        b.server().push(topic, QStringLiteral("presence_diff"),
                        Json{{"joins", Json::object()},
                             {"leaves", Json{{"k-b", Json{{"metas", Json::array({presenceMeta("u3", true, "r3")})}}}}}});
        QCOMPARE(typing(), false);
    }

    // A user change leaves the previous user's channel and joins a new one.
    void typingChannelFollowsTheUser()
    {
        ChatBackend b(Me);
        ProviderContainer container(b.overrides());
        // The key is set before listening, so that the later call is a real change of user and not
        // the first assignment.
        container.setUserKey(Me);
        auto subscription = container.listen(typingProvider(QStringLiteral("c1")), [] {});
        b.joinAll();
        QCOMPARE(b.backend.client().realtime().channels().size(), size_t(1));
        const auto first = b.backend.client().realtime().channels().front();
        container.setUserKey(QStringLiteral("someone-else"));
        settle();
        QCOMPARE(b.backend.client().realtime().channels().size(), size_t(1));
        // The count alone would also be 1 if the old channel had simply stayed, so the channel
        // itself has to be a different one.
        QVERIFY(b.backend.client().realtime().channels().front() != first);
        int leaves = 0;
        // The frames of every connection are searched, so the result does not depend on which
        // connection carried the leave. Each match adds true, that is 1.
        for (const auto &connection : b.server().connections())
            for (const Json &frame : connection->sent)
                leaves += frame["event"] == "phx_leave" && frame["topic"] == "realtime:typing:c1";
        QCOMPARE(leaves, 1);
    }
};

// A main without a GUI application is enough because nothing here creates a window. The moc
// include below is needed since the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestChatProviders)
#include "tst_chat_providers.moc"
