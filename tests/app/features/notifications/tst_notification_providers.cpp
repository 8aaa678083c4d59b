// The notification data over the fake transport and the scripted realtime server: the list, the
// unread count and the newest notification following inserts, updates and deletes, and the exact
// requests of the three actions.

#include "app/features/notifications/notification_test_support.h"
#include "features/notifications/providers/notification_providers.h"
#include "support/async.h"
#include "support/record_sources.h"

#include <QTest>

using kavri::backend::Json;
using namespace kavri::notifications;
using namespace kavri::test;
using kavri::state::AsyncValue;
using kavri::state::ProviderContainer;

namespace {

void settle()
{
    QTest::qWait(30);
}

QString newestId(const Json &rows)
{
    const auto newest = newestOf(rows);
    return newest ? newest->id() : QStringLiteral("<none>");
}

} // namespace

class TestNotificationProviders : public QObject
{
    Q_OBJECT
private slots:
    void listIsTheUsersNewestFirst()
    {
        NotificationBackend b;
        b.rows = Json::array({notificationRow("n2", "2026-03-05T10:00:00Z"), notificationRow("n1", "2026-03-05T09:00:00Z")});
        ProviderContainer container(b.overrides());
        const QList<NotificationModel> list = runTask(container.readFuture(notificationsProvider));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).id(), QStringLiteral("n2"));
        QCOMPARE(requestLines(b.backend.fake()),
                 QStringList{"GET notifications?select=*&user_id=eq.me&order=created_at.desc.nullslast"});

        // One bad row fails the list.
        b.rows.push_back(withKey(notificationRow("n3", "2026-03-05T08:00:00Z"), "is_read", "no"));
        container.invalidate(notificationsProvider);
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(container.readFuture(notificationsProvider)));
    }

    void signedOutNeedsNothing()
    {
        NotificationBackend b(std::nullopt);
        ProviderContainer container(b.overrides());
        QList<int> counts;
        QList<bool> latest;
        auto c = container.listen(unreadNotificationsProvider, [&](const AsyncValue<int> &v) {
            if (v.hasValue())
                counts << v.value();
        }, true);
        auto l = container.listen(latestNotificationProvider,
                                  [&](const AsyncValue<std::optional<NotificationModel>> &v) {
                                      if (v.hasValue())
                                          latest << v.value().has_value();
                                  }, true);
        QVERIFY(runTask(container.readFuture(notificationsProvider)).isEmpty());
        runTask(container.read(notificationActionsProvider)->markAllAsRead());
        settle();
        QCOMPARE(counts, QList<int>{0});
        QCOMPARE(latest, QList<bool>{false});
        QCOMPARE(b.backend.fake().requestCount(), 0);
        QCOMPARE(b.server().connectionCount(), 0);
    }

    // The badge: a count of the unread rows (is_read false only), then every delivered list counted
    // with a null is_read as unread; inserts, updates and deletes move it.
    void unreadCountFollowsTheUsersRows()
    {
        NotificationBackend b;
        Json noFlag = notificationRow("n3", "2026-03-05T08:00:00Z", std::nullopt);
        b.rows = Json::array({notificationRow("n1", "2026-03-05T09:00:00Z"),
                              notificationRow("n2", "2026-03-05T10:00:00Z", true), noFlag});
        ProviderContainer container(b.overrides());
        QList<int> seen;
        auto subscription = container.listen(unreadNotificationsProvider, [&](const AsyncValue<int> &v) {
            if (v.hasValue() && !v.isLoading())
                seen << v.value();
        });
        settle();
        QCOMPARE(requestLines(b.backend.fake()), QStringList{"GET notifications?select=id&user_id=eq.me&is_read=eq.false"});
        QCOMPARE(seen, QList<int>{1});

        b.joinAll();
        settle();
        const Json binding = b.server().lastSent(QStringLiteral("phx_join"))["payload"]["config"]["postgres_changes"][0];
        QCOMPARE(binding["table"].get<std::string>(), std::string("notifications"));
        QCOMPARE(binding["filter"].get<std::string>(), std::string("user_id=eq.me"));
        QCOMPARE(requestLines(b.backend.fake()).last(), QStringLiteral("GET notifications?select=*&user_id=eq.me"));
        QCOMPARE(seen, (QList<int>{1, 2}));

        b.change(0, "INSERT", notificationRow("n4", "2026-03-05T11:00:00Z"));
        settle();
        QCOMPARE(seen.last(), 3);
        b.change(0, "UPDATE", notificationRow("n1", "2026-03-05T09:00:00Z", true));
        settle();
        QCOMPARE(seen.last(), 2);
        b.change(0, "DELETE", nullptr, Json{{"id", "n4"}});
        settle();
        QCOMPARE(seen.last(), 1);

        // An is_read that is no flag fails the count; the last value stays readable.
        b.change(0, "UPDATE", withKey(notificationRow("n1", "2026-03-05T09:00:00Z"), "is_read", "yes"));
        settle();
        const AsyncValue<int> value = container.read(unreadNotificationsProvider);
        QVERIFY(value.hasError());
        QCOMPARE(value.valueOr(-1), 1);
    }

    // The banner's source: the stream only (no query of its own), the newest row after every change.
    void latestFollowsTheUsersRows()
    {
        NotificationBackend b;
        b.rows = Json::array({notificationRow("n1", "2026-03-05T09:00:00Z")});
        ProviderContainer container(b.overrides());
        QStringList seen;
        auto subscription = container.listen(latestNotificationProvider,
                                             [&](const AsyncValue<std::optional<NotificationModel>> &v) {
                                                 if (v.hasValue() && !v.isLoading())
                                                     seen << (v.value() ? v.value()->id() : QStringLiteral("none"));
                                             });
        settle();
        QCOMPARE(b.backend.fake().requestCount(), 0);
        b.joinAll();
        settle();
        QCOMPARE(requestLines(b.backend.fake()), QStringList{"GET notifications?select=*&user_id=eq.me"});
        QCOMPARE(seen, QStringList{"n1"});

        b.change(0, "INSERT", notificationRow("n2", "2026-03-05T10:00:00Z"));
        settle();
        QCOMPARE(seen.last(), QStringLiteral("n2"));
        // An older one arriving changes nothing about which is newest.
        b.change(0, "INSERT", notificationRow("n0", "2026-03-04T10:00:00Z"));
        settle();
        QCOMPARE(seen.last(), QStringLiteral("n2"));
        b.change(0, "UPDATE", notificationRow("n2", "2026-03-05T10:00:00Z", true));
        settle();
        QVERIFY(container.read(latestNotificationProvider).value()->isRead());
        b.change(0, "DELETE", nullptr, Json{{"id", "n2"}});
        settle();
        QCOMPARE(seen.last(), QStringLiteral("n1"));
        for (const char *id : {"n1", "n0"})
            b.change(0, "DELETE", nullptr, Json{{"id", id}});
        settle();
        QCOMPARE(seen.last(), QStringLiteral("none"));
    }

    // Newest by the instant each time stands for, not by comparing the texts.
    void newestByParsedTime_data()
    {
        QTest::addColumn<Json>("rows");
        QTest::addColumn<QString>("newest");
        QTest::newRow("empty") << Json::array() << "<none>";
        QTest::newRow("same form, ten against nine")
            << Json::array({notificationRow("nine", "2026-03-05T09:00:00Z"), notificationRow("ten", "2026-03-05T10:00:00Z")})
            << "ten";
        // As text "...T10:00:00+03:00" sorts above "...T08:00:00Z", but it is 07:00 UTC.
        QTest::newRow("offsets")
            << Json::array({notificationRow("east", "2026-03-05T10:00:00+03:00"), notificationRow("utc", "2026-03-05T08:00:00Z")})
            << "utc";
        QTest::newRow("fractions and a space")
            << Json::array({notificationRow("a", "2026-03-05 09:00:00.5+00"), notificationRow("b", "2026-03-05T09:00:00.25Z")})
            << "a";
        QTest::newRow("unparsable after parsable")
            << Json::array({notificationRow("bad", "zzz"), notificationRow("ok", "2020-01-01T00:00:00Z")}) << "ok";
        QTest::newRow("only unparsable: by text")
            << Json::array({notificationRow("a", "aaa"), notificationRow("b", "bbb")}) << "b";
    }
    void newestByParsedTime()
    {
        QFETCH(Json, rows);
        QFETCH(QString, newest);
        QCOMPARE(newestId(rows), newest);
    }

    void rowWithoutTimeFailsTheNewest()
    {
        QVERIFY_THROWS_EXCEPTION(kavri::data::RecordFormatError,
                                 newestOf(Json::array({notificationRow("a", "2026-03-05T09:00:00Z"),
                                                       withoutKey(notificationRow("b", "x"), "created_at")})));
    }

    void actionsSendExactlyThis()
    {
        NotificationBackend b;
        ProviderContainer container(b.overrides());
        const auto actions = container.read(notificationActionsProvider);
        runTask(actions->markAsRead(QStringLiteral("n1")));
        runTask(actions->markAllAsRead());
        runTask(actions->deleteNotification(QStringLiteral("n2")));
        QCOMPARE(requestLines(b.backend.fake()),
                 (QStringList{"PATCH notifications?id=eq.n1", "PATCH notifications?user_id=eq.me&is_read=eq.false",
                              "DELETE notifications?id=eq.n2"}));
        QCOMPARE(sentBody(b.backend.fake().requests().at(0)), QByteArray(R"({"is_read":true})"));
        QCOMPARE(sentBody(b.backend.fake().requests().at(1)), QByteArray(R"({"is_read":true})"));
    }

    void actionFailuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("action");
        QTest::newRow("mark read") << "PATCH notifications" << 0;
        QTest::newRow("mark all") << "PATCH notifications" << 1;
        QTest::newRow("delete") << "DELETE notifications" << 2;
    }
    void actionFailuresReachTheCaller()
    {
        QFETCH(QString, failing);
        QFETCH(int, action);
        NotificationBackend b;
        b.failing << failing;
        ProviderContainer container(b.overrides());
        const auto actions = container.read(notificationActionsProvider);
        const auto run = [&] {
            if (action == 0)
                runTask(actions->markAsRead(QStringLiteral("n1")));
            else if (action == 1)
                runTask(actions->markAllAsRead());
            else
                runTask(actions->deleteNotification(QStringLiteral("n1")));
        };
        QVERIFY_THROWS_EXCEPTION(std::exception, run());
    }
};

QTEST_MAIN(TestNotificationProviders)
#include "tst_notification_providers.moc"
