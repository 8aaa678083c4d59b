// Notifications and the inbox between two freshly signed-up users, each with a whole program
// against the local backend: follows give the followed user a live badge and the banner, whose
// "View" opens the notifications, where "Mark all as read" clears the badge; a first message shows
// the new conversation in the inbox with its unread count, and opening it clears the count; a
// conversation begun while the user is on another tab shows when the inbox opens.

#include "features/notifications/providers/notification_providers.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/messaging/providers/unread_count_provider.h"
#include "core/ui/message_bars.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

constexpr int Wait = 15000;

struct User
{
    LocalAppFixture f;
    QString id;

    User()
    {
        const QString email =
            QStringLiteral("notif-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        const auto outcome = runTask(f.client->auth().signUp(email, QStringLiteral("secret-pass-notif")));
        id = outcome.session->user().id();
        f.container.setUserKey(id);
    }

    // The whole program on `location`, its streams subscribed.
    bool show(const QString &location)
    {
        f.router.go(location);
        if (!f.view.load(QStringLiteral("KavriApp.qml")))
            return false;
        if (!QTest::qWaitFor([&] { return f.view.find(QStringLiteral("mainScaffold")) != nullptr; }, Wait))
            return false;
        return QTest::qWaitFor(
            [&] {
                const auto latest = f.container.read(notifications::latestNotificationProvider);
                return latest.hasValue() && !latest.isLoading();
            },
            Wait);
    }

    bool visible(const QString &name) const
    {
        QQuickItem *item = f.view.find(name);
        return item && item->isVisible();
    }
    QString badge() const { return visible(QStringLiteral("badge")) ? f.view.textOf(QStringLiteral("badgeText")) : QString(); }
};

} // namespace

class TestNotificationsEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void followBringsBadgeAndBanner()
    {
        User a;
        User b;
        QVERIFY(a.show(QStringLiteral("/home")));
        QCOMPARE(a.badge(), QString());

        const Json follow{{"follower_id", b.id.toStdString()}, {"following_id", a.id.toStdString()}};
        runTask(b.f.client->from(QStringLiteral("follows")).insert(follow).execute());
        // Live: the badge, without any action. The very first notification brings no banner (the
        // shell shows one when the newest changes from one notification to another).
        QTRY_COMPARE_WITH_TIMEOUT(a.badge(), QStringLiteral("1"), Wait);
        ui::MessageBars &bars = *a.f.context.messages();
        QVERIFY(!bars.shown());

        // Following again after an unfollow: a second notification, and the banner.
        runTask(b.f.client->from(QStringLiteral("follows"))
                    .deleteRows()
                    .eq(QStringLiteral("follower_id"), b.id.toStdString())
                    .eq(QStringLiteral("following_id"), a.id.toStdString())
                    .execute());
        runTask(b.f.client->from(QStringLiteral("follows")).insert(follow).execute());
        QTRY_COMPARE_WITH_TIMEOUT(a.badge(), QStringLiteral("2"), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(bars.shown() && bars.current().text == QStringLiteral("New follower"), Wait);

        // "View" opens the notifications: the follow first, unread.
        bars.triggerAction();
        QCOMPARE(a.f.router.location(), QStringLiteral("/notifications"));
        QTRY_VERIFY_WITH_TIMEOUT(a.visible(QStringLiteral("notificationTile")), Wait);
        QCOMPARE(a.f.view.textOf(QStringLiteral("notificationTitle")), QStringLiteral("New follower"));
        QCOMPARE(a.f.view.textOf(QStringLiteral("notificationIcon")), QStringLiteral("person_add_alt"));
        QVERIFY(a.visible(QStringLiteral("notificationDot")));

        // "Mark all as read" (once the page has slid in): the dot goes, and so does the badge.
        a.f.view.settle(600);
        QVERIFY(a.f.view.click(QStringLiteral("markAllAsRead")));
        QTRY_VERIFY_WITH_TIMEOUT(!a.visible(QStringLiteral("notificationDot")), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(a.f.container.read(notifications::unreadNotificationsProvider).valueOr(-1), 0, Wait);
        a.f.router.pop();
        QTRY_COMPARE_WITH_TIMEOUT(a.badge(), QString(), Wait);
    }

    void newConversationInTheInbox()
    {
        User a;
        User b;
        QVERIFY(a.show(QStringLiteral("/messages")));
        QTRY_VERIFY_WITH_TIMEOUT(a.visible(QStringLiteral("chatsEmpty")), Wait);

        const QString conversation = runTask(b.f.container.readFuture(messaging::getOrCreateConversationProvider(a.id)));
        runTask(b.f.client->from(QStringLiteral("messages"))
                    .insert(Json{{"conversation_id", conversation.toStdString()},
                                 {"sender_id", b.id.toStdString()},
                                 {"message_type", "text"},
                                 {"content", "Hello from B"},
                                 {"status", "sent"}})
                    .execute());

        // The count rises and the list reloads by itself.
        QTRY_VERIFY_WITH_TIMEOUT(a.visible(QStringLiteral("conversationTile")), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(a.f.view.textOf(QStringLiteral("conversationPreview")), QStringLiteral("Hello from B"), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(a.f.view.textOf(QStringLiteral("chatsTabBadgeText")), QStringLiteral("1"), Wait);
        QVERIFY(a.visible(QStringLiteral("chatsTabBadge")));
        QCOMPARE(a.badge(), QStringLiteral("1"));

        // Opening it reads it: back in the inbox the count is gone.
        QVERIFY(a.f.view.click(QStringLiteral("conversationTile")));
        QCOMPARE(a.f.router.location(), QStringLiteral("/chat/") + conversation);
        QTRY_VERIFY_WITH_TIMEOUT(a.f.view.find(QStringLiteral("chatScreen")), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(a.f.container.read(messaging::unreadCountProvider).valueOr(-1), 0, Wait);
        a.f.router.pop();
        QTRY_VERIFY_WITH_TIMEOUT(!a.visible(QStringLiteral("chatsTabBadge")), Wait);
        QCOMPARE(a.badge(), QString());
    }

    // A conversation begun while the user is on another tab shows when the inbox opens.
    void conversationBegunOnAnotherTab()
    {
        User a;
        User b;
        QVERIFY(a.show(QStringLiteral("/messages")));
        QTRY_VERIFY_WITH_TIMEOUT(a.visible(QStringLiteral("chatsEmpty")), Wait);
        a.f.router.go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(!a.f.view.find(QStringLiteral("messagesScreen")), Wait);

        const QString conversation = runTask(b.f.container.readFuture(messaging::getOrCreateConversationProvider(a.id)));
        runTask(b.f.client->from(QStringLiteral("messages"))
                    .insert(Json{{"conversation_id", conversation.toStdString()},
                                 {"sender_id", b.id.toStdString()},
                                 {"message_type", "text"},
                                 {"content", "Is it still for sale?"},
                                 {"status", "sent"}})
                    .execute());
        // The tab bar's chat count has it.
        QTRY_COMPARE_WITH_TIMEOUT(a.f.container.read(messaging::unreadCountProvider).valueOr(-1), 1, Wait);

        a.f.router.go(QStringLiteral("/messages"));
        QTRY_VERIFY_WITH_TIMEOUT(a.visible(QStringLiteral("conversationTile")), Wait);
        QCOMPARE(a.f.view.textOf(QStringLiteral("conversationPreview")), QStringLiteral("Is it still for sale?"));
        QVERIFY(!a.visible(QStringLiteral("chatsEmpty")));
    }
};

QTEST_MAIN(TestNotificationsEndToEnd)
#include "tst_notifications_e2e.moc"
