// The realtime connection against the local backend: two signed-in users of one conversation and an
// outsider, each with their own client and socket.

#include "core/backend/backend_client.h"
#include "core/backend/row_stream.h"
#include "support/async.h"
#include "support/local_backend.h"

#include <QTest>
#include <QUuid>

using namespace kavri::backend;
using kavri::test::runTask;

namespace {

// A newly registered account with its own client, so the users in the test share neither session
// nor socket.
struct User : kavri::test::LocalBackendClient
{
    QString id;

    // The client has to be started before signing up. The sign-up must return a session at once,
    // as the id is taken from it without a check.
    User()
    {
        runTask(client->start());
        const QString email =
            QStringLiteral("rt-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        const AuthOutcome outcome = runTask(client->auth().signUp(email, QStringLiteral("secret-pass-rt")));
        id = outcome.session->user().id();
    }
};

// The key must be present and hold a string; a null value would make the conversion throw.
QString text(const Json &row, const char *key)
{
    return QString::fromStdString(row[key].get<std::string>());
}

} // namespace

class TestRealtimeEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void rowsAndPresenceReachTheOtherUser()
    {
        User a;
        User b;
        User outsider;
        // An empty object leaves the columns to their defaults; just the new id is asked back.
        const Json conversation = runTask(a.client->from("conversations").insert(Json::object()).select("id").single());
        const QString conversationId = text(conversation, "id");
        // A adds both members in one insert. The outsider is left out, which is what sets that
        // user apart from B below.
        runTask(a.client->from("conversation_participants")
                    .insert(Json::array({{{"conversation_id", conversationId.toStdString()}, {"user_id", a.id.toStdString()}},
                                         {{"conversation_id", conversationId.toStdString()}, {"user_id", b.id.toStdString()}}}))
                    .execute());

        const RowStreamQuery query{QStringLiteral("messages"), {QStringLiteral("id")},
                                   EqFilter{QStringLiteral("conversation_id"), conversationId}};
        // Each entry is a whole snapshot of the matching rows, not a single change: B's list grows
        // to 1, 2 and 3 entries that hold 0, 1 and 2 messages.
        QList<Json> seenByB;
        QList<Json> seenByOutsider;
        auto streamB = b.client->realtime().stream(query, {[&](const Json &rows) { seenByB << rows; }, {}, {}});
        auto streamOutsider =
            outsider.client->realtime().stream(query, {[&](const Json &rows) { seenByOutsider << rows; }, {}, {}});
        QTRY_COMPARE_WITH_TIMEOUT(seenByB.size(), 1, 10000); // the first snapshot: no messages yet
        QVERIFY(seenByB[0].is_array() && seenByB[0].empty());
        // The outsider gets a first, empty snapshot too, so the later silence cannot be put down
        // to a stream that never started. Both snapshots must arrive before the insert, or the
        // message could already be in the first one.
        QTRY_COMPARE_WITH_TIMEOUT(seenByOutsider.size(), 1, 10000);

        runTask(a.client->from("messages")
                    .insert(Json{{"conversation_id", conversationId.toStdString()}, {"sender_id", a.id.toStdString()},
                                 {"content", "hello from a"}})
                    .execute());
        QTRY_COMPARE_WITH_TIMEOUT(seenByB.size(), 2, 10000);
        QCOMPARE(seenByB.back().size(), size_t(1));
        QCOMPARE(text(seenByB.back()[0], "content"), QStringLiteral("hello from a"));

        // A renewed token reaches B's channel; the stream keeps going under it.
        runTask(b.client->auth().refreshSession());
        // The socket must carry the renewed token as soon as the refresh task is done.
        QCOMPARE(b.client->realtime().accessToken(), b.client->currentSession()->accessToken());
        runTask(a.client->from("messages")
                    .insert(Json{{"conversation_id", conversationId.toStdString()}, {"sender_id", a.id.toStdString()},
                                 {"content", "second"}})
                    .execute());
        QTRY_COMPARE_WITH_TIMEOUT(seenByB.size(), 3, 10000);
        QCOMPARE(seenByB.back().size(), size_t(2));
        // The absence of an event cannot be waited for, so the outsider gets a further 300 ms
        // after B has received the message.
        QTest::qWait(300);
        QCOMPARE(seenByOutsider.size(), 1); // the row rules keep the outsider out
        QVERIFY(seenByOutsider[0].is_array() && seenByOutsider[0].empty());

        // Presence: what A tracks on the typing channel, B sees.
        auto typingA = a.client->realtime().channel("typing:" + conversationId);
        auto typingB = b.client->realtime().channel("typing:" + conversationId);
        QStringList joinedForB;
        // Registered before subscribing, so that no join is missed.
        typingB->onPresence(PresenceEventType::join, [&](const PresenceEvent &e) {
            for (const Json &meta : e.changedMetas)
                joinedForB << text(meta, "user_id");
        });
        bool bSubscribed = false;
        typingB->subscribe([&](ChannelStatus s, const QString &) { bSubscribed = s == ChannelStatus::subscribed; });
        // B has to be listening before A announces itself.
        QTRY_VERIFY_WITH_TIMEOUT(bSubscribed, 10000);
        typingA->onPresence(PresenceEventType::sync, [](const PresenceEvent &) {});
        typingA->subscribe();
        // Called straight after subscribe(), without waiting for the join, so the channel has to
        // cope with an early track.
        typingA->track(Json{{"user_id", a.id.toStdString()}, {"typing", true}});
        // Exactly one join, with A's id. B tracks nothing itself, so the presence state holds one
        // entry as well.
        QTRY_COMPARE_WITH_TIMEOUT(joinedForB, QStringList{a.id}, 10000);
        QCOMPARE(typingB->presenceState().size(), size_t(1));

        // Stops both streams while the lists their callbacks write to still exist.
        streamB->cancel();
        streamOutsider->cancel();
    }
};

QTEST_GUILESS_MAIN(TestRealtimeEndToEnd)
#include "tst_realtime_e2e.moc"
