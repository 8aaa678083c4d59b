// The inbox: conversation rows from a table of conversations, the tab badges, what the first
// showing sends (the alerts page is built only when shown), entering "Alerts" marking all read each
// time, the app bar's action by tab, a new unread count reloading the list, and the empty and
// failed states.

#include "app/features/notifications/notification_test_support.h"
#include "core/ui/clock.h"
#include "features/messaging/providers/unread_count_provider.h"
#include "features/messaging/screens/messages_screen_state.h"
#include "features/notifications/providers/notification_providers.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using kavri::backend::Json;
using namespace kavri;
using namespace kavri::messaging;
using namespace kavri::test;
using kavri::state::StreamSink;

namespace {

// Month and year are fixed at March 2026, so a call names just day, hour and minute: utc(5, 9, 30)
// is 09:30 UTC on 5 March.
QDateTime utc(int d, int h, int mi)
{
    return QDateTime(QDate(2026, 3, d), QTime(h, mi), Qt::UTC);
}

// The ids stay the same in each row of the data table, since only the shown fields are compared.
// The name goes through fromUtf8 because one case has a non-ASCII letter.
ConversationSummary conversation(const char *name, std::optional<QString> photo, std::optional<QString> last,
                                 QDateTime at)
{
    ConversationSummary::Fields f;
    f.id = QStringLiteral("c1");
    f.otherUserId = QStringLiteral("u2");
    f.otherUserName = QString::fromUtf8(name);
    f.otherUserPhoto = std::move(photo);
    f.lastMessageText = std::move(last);
    f.lastMessageAt = at;
    return ConversationSummary(std::move(f));
}

// Builds a row in the shape of the backend's joined answer. The signed-in user "me" comes first
// among the participants, so code that simply took the first one would show the wrong person.
// Passing nullptr for the profile, text or time gives a JSON null.
Json conversationRow(const char *id, const char *other, Json profile, Json lastText, Json lastAt)
{
    return Json{{"id", id},
                {"last_message_text", lastText},
                {"last_message_at", lastAt},
                {"conversation_participants",
                 Json::array({Json{{"user_id", "me"}, {"profile", Json{{"first_name", "Me"}}}},
                              Json{{"user_id", other}, {"profile", profile}}})}};
}

// The two counters fed by hand.
struct Counters
{
    // Both stay empty until the matching provider override has run. Wait for them to be set before
    // calling add, as dereferencing an empty optional is undefined.
    std::optional<StreamSink<int>> chats;
    std::optional<StreamSink<int>> alerts;
};

// One signed-in app with a fake backend and the inbox screen. Call open() after changing the table
// if the first load should see the change, then sent() to read what went out. The lambdas here
// capture this, so an Inbox must stay at the address where it was built.
struct Inbox
{
    // With false the two counters run their real providers and send their own queries; with true
    // they send nothing and take their values from the test through counters.
    explicit Inbox(bool feedCounters = false)
        : f(QStringLiteral("me"), QSize(400, 800), overrides(feedCounters))
    {
        // These memberships supply the ids in the second query's in.("c1","c2") filter. The c1 row
        // has everything filled in, while c2 has no profile, text or time and so exercises the
        // fallbacks.
        table.participants = Json::array({Json{{"conversation_id", "c1"}}, Json{{"conversation_id", "c2"}}});
        table.others.insert(
            QStringLiteral("conversations"),
            QString::fromStdString(
                Json::array({conversationRow("c1", "u2",
                                             Json{{"first_name", "Amina"}, {"last_name", "Nakato"},
                                                  {"profile_photo", "https://img.example/a.jpg"}},
                                             "Delivery is free", "2026-03-05T09:30:00Z"),
                             conversationRow("c2", "u3", nullptr, nullptr, nullptr)})
                    .dump()));
        // The handler reads the table at the time of each request, so a test can change
        // participants, others or failing later and the next request sees it. It has to be set
        // before open(), which starts the first load.
        f.backend.fake().setHandler([this](const backend::HttpRequest &r) { return table.answer(r); });
        f.router.go(QStringLiteral("/messages"));
    }

    // Runs inside the initialiser of f, when counters is the only member already built, so it must
    // not touch f or the members after it. The clock stands at 10:00 on 5 March, which makes a
    // message from 09:30 read "30 minutes ago".
    std::vector<state::Override> overrides(bool feedCounters)
    {
        std::vector<state::Override> all{ui::clockProvider.overrideWithValue(ui::Clock::fixed(utc(5, 10, 0)))};
        if (feedCounters) {
            // The override keeps the sink and emits nothing itself, so no count arrives until the
            // test adds one.
            all.push_back(unreadCountProvider.overrideWith([this](state::Ref &, StreamSink<int> sink) { counters.chats = sink; }));
            all.push_back(notifications::unreadNotificationsProvider.overrideWith(
                [this](state::Ref &, StreamSink<int> sink) { counters.alerts = sink; }));
        }
        return all;
    }

    // Returns false both when the screen fails to load and when it holds no state object. It may
    // be called again after root was deleted, and then replaces both pointers.
    bool open()
    {
        root = f.view.load(QStringLiteral("features/messaging/screens/MessagesScreen.qml"));
        state = root ? root->findChild<MessagesScreenState *>() : nullptr;
        return state != nullptr;
    }
    // False for a missing item as well as for a hidden one. A test that must tell the two apart
    // asks f.view.find directly.
    bool shown(const QString &name) const
    {
        QQuickItem *item = f.view.find(name);
        return item && item->isVisible();
    }
    // Walks the visual tree from the view's root and keeps visible items with that name. isVisible
    // also takes in the parents, so rows on a hidden page are left out.
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (item->objectName() == name && item->isVisible())
                out << item;
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(f.view.root());
        // The order of child items need not be their order on screen, so the result is sorted by
        // scene position. Index 0 is then the topmost row.
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return out;
    }
    QStringList texts(const QString &name) const
    {
        QStringList out;
        for (QQuickItem *item : all(name))
            out << item->property("text").toString();
        return out;
    }
    // Returns the requests made since the previous call, after giving pending work time to send
    // them. Each call uses up what it returns: keep the list if several checks need it, or drop it
    // to set a new baseline.
    QStringList sent()
    {
        f.view.settle(40);
        QStringList lines = requestLines(f.backend.fake(), taken);
        taken = f.backend.fake().requestCount();
        return lines;
    }

    // Must stay above f. Members are built in the order of declaration, and the overrides given to
    // f write their sinks here.
    Counters counters;
    AppFixture f;
    NotificationTable table;
    QQuickItem *root = nullptr;
    MessagesScreenState *state = nullptr;
    // Number of requests already handed out by sent(), and so the index where its next answer
    // starts.
    int taken = 0;
};

// The expected lines are compared as whole strings, so a change to a selected column, a filter or
// the sort order in the app's queries has to be repeated here.
const QString Memberships = QStringLiteral("GET conversation_participants?select=conversation_id&user_id=eq.me");
const QString Conversations = QStringLiteral(
    "GET conversations?select=*,conversation_participants(user_id,profile:profiles(first_name,last_name,profile_photo))"
    "&id=in.(\"c1\",\"c2\")&order=last_message_at.desc.nullslast");
const QString AlertList = QStringLiteral("GET notifications?select=*&user_id=eq.me&order=created_at.desc.nullslast");
const QString MarkAll = QStringLiteral("PATCH notifications?user_id=eq.me&is_read=eq.false");

} // namespace

class TestMessagesScreen : public QObject
{
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<ConversationSummary>("conversation");
        QTest::addColumn<QStringList>("expected"); // name, initial, photo, preview, time
        QTest::newRow("everything")
            << conversation("Amina Nakato", QStringLiteral("https://x/a.jpg"), QStringLiteral("See you"), utc(5, 9, 30))
            << QStringList{"Amina Nakato", "A", "https://x/a.jpg", "See you", "30 minutes ago"};
        QTest::newRow("no profile") << conversation("User", std::nullopt, QStringLiteral("Hi"), utc(4, 10, 0))
                                    << QStringList{"User", "U", "", "Hi", "a day ago"};
        // An empty name falls back to "User", and the initial is taken from that fallback rather
        // than from the empty string.
        QTest::newRow("empty name") << conversation("", std::nullopt, QStringLiteral("Hi"), utc(5, 5, 0))
                                    << QStringList{"User", "U", "", "Hi", "5 hours ago"};
        // QString() here is a last message that is present but empty, so the preview stays empty.
        // Only std::nullopt, as in the next case, gives "No messages yet". The initial also shows
        // that upper-casing must work beyond ASCII.
        QTest::newRow("lower-case initial") << conversation("émile", std::nullopt, QString(), utc(5, 9, 59))
                                            << QStringList{"émile", "É", "", "", "a minute ago"};
        // The default QDateTime is invalid and must give an empty time, not an age counted from
        // some date.
        QTest::newRow("no last message") << conversation("Brian", std::nullopt, std::nullopt, QDateTime())
                                         << QStringList{"Brian", "B", "", "No messages yet", ""};
    }
    void rows()
    {
        QFETCH(ConversationSummary, conversation);
        QFETCH(QStringList, expected);
        const InboxRow row = MessagesScreenState::rowFor(conversation, utc(5, 10, 0));
        // The extra parentheses keep the commas of the braced list from being read as macro
        // arguments.
        QCOMPARE((QStringList{row.name, row.initial, row.photo, row.preview, row.time}), expected);
    }

    void badges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Zero gives an empty text, which also means no badge; 9 is the last count shown exactly
        // and 10 the first one capped to "9+".
        QTest::newRow("0") << 0 << "";
        QTest::newRow("9") << 9 << "9";
        QTest::newRow("10") << 10 << "9+";
        QTest::newRow("57") << 57 << "9+";
    }
    void badges()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(MessagesScreenState::badgeText(count), text);
        // And on the tabs, for chats and alerts alike.
        Inbox inbox(true);
        QVERIFY(inbox.open());
        // The sinks are set when the screen's providers start, which may be after open() returns.
        QTRY_VERIFY(inbox.counters.chats && inbox.counters.alerts);
        inbox.counters.chats->add(count);
        inbox.counters.alerts->add(count);
        inbox.f.view.settle(20);
        QCOMPARE(inbox.shown(QStringLiteral("chatsTabBadge")), !text.isEmpty());
        QCOMPARE(inbox.shown(QStringLiteral("alertsTabBadge")), !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(inbox.f.view.textOf(QStringLiteral("alertsTabBadgeText")), text);
    }

    // The first showing: the conversations and the two counters; the alerts page is not built.
    void firstShowing()
    {
        Inbox inbox;
        QVERIFY(inbox.open());
        QTRY_COMPARE(inbox.all(QStringLiteral("conversationTile")).size(), 2);
        const QStringList sent = inbox.sent();
        // The ids from the first query are needed to write the second. If Conversations were
        // missing, indexOf would give -1 and the comparison would fail, so this also proves that
        // it was sent.
        QVERIFY(sent.indexOf(Memberships) >= 0 && sent.indexOf(Memberships) < sent.indexOf(Conversations));
        QVERIFY(sent.contains(QStringLiteral("GET messages?select=id&sender_id=neq.me&status=neq.read")));
        QVERIFY(sent.contains(QStringLiteral("GET notifications?select=id&user_id=eq.me&is_read=eq.false")));
        // Two requests for the list and one for each counter. A fifth would mean that something
        // else, such as the alerts list, was loaded too early.
        QCOMPARE(sent.size(), 4);
        // Uses find and not shown(), because the page must not exist yet, which is more than being
        // hidden.
        QVERIFY(!inbox.f.view.find(QStringLiteral("notificationsView")));

        QCOMPARE(inbox.texts(QStringLiteral("conversationName")), (QStringList{"Amina Nakato", "User"}));
        QCOMPARE(inbox.texts(QStringLiteral("conversationPreview")), (QStringList{"Delivery is free", "No messages yet"}));
        // One text for two rows: c2 has no last message time, so its label is not visible. In the
        // same way, just c2 shows an initial, since c1 has a photo.
        QCOMPARE(inbox.texts(QStringLiteral("conversationTime")), QStringList{"30 minutes ago"});
        QCOMPARE(inbox.texts(QStringLiteral("conversationInitial")), QStringList{"U"});
        QCOMPARE(inbox.f.view.textOf(QStringLiteral("appBarTitle")), QStringLiteral("Inbox"));
        QVERIFY(inbox.shown(QStringLiteral("refreshChats")));
        QVERIFY(!inbox.shown(QStringLiteral("markAllRead")));

        // A row opens its chat with the other participant.
        QVERIFY(inbox.f.view.clickAt(inbox.all(QStringLiteral("conversationTile")).at(0)));
        QCOMPARE(inbox.f.router.location(), QStringLiteral("/chat/c1"));
        // The chat page gets the other participant through the route's arguments, while the path
        // carries only the conversation id.
        const QVariantMap arguments = inbox.f.router.stack().constLast().arguments();
        QCOMPARE(arguments.value(QStringLiteral("otherUserId")).toString(), QStringLiteral("u2"));
        QCOMPARE(arguments.value(QStringLiteral("otherUserName")).toString(), QStringLiteral("Amina Nakato"));
        QCOMPARE(arguments.value(QStringLiteral("otherUserPhoto")).toString(), QStringLiteral("https://img.example/a.jpg"));
    }

    // Entering "Alerts" (each time) marks all read; the page is built then; the bar's action follows.
    void alertsTab()
    {
        Inbox inbox;
        QVERIFY(inbox.open());
        QTRY_COMPARE(inbox.all(QStringLiteral("conversationTile")).size(), 2);
        inbox.sent();

        QVERIFY(inbox.f.view.click(QStringLiteral("alertsTab")));
        QTRY_VERIFY(inbox.f.view.find(QStringLiteral("notificationsView")));
        QVERIFY(inbox.shown(QStringLiteral("markAllRead")));
        QVERIFY(!inbox.shown(QStringLiteral("refreshChats")));
        QStringList sent = inbox.sent();
        QCOMPARE(sent.count(MarkAll), 1);
        QVERIFY(sent.contains(AlertList));

        QVERIFY(inbox.f.view.click(QStringLiteral("chatsTab")));
        QVERIFY(inbox.shown(QStringLiteral("refreshChats")));
        QVERIFY(!inbox.sent().contains(MarkAll));
        QVERIFY(inbox.f.view.click(QStringLiteral("alertsTab")));
        // The page already exists by now, so this shows that marking is tied to entering the tab
        // and not to building the page.
        QCOMPARE(inbox.sent().count(MarkAll), 1);

        // The bar's "Mark all read" does the same; the refresh icon reloads the conversations.
        QVERIFY(inbox.f.view.click(QStringLiteral("markAllRead")));
        QCOMPARE(inbox.sent().count(MarkAll), 1);
        QVERIFY(inbox.f.view.click(QStringLiteral("chatsTab")));
        QVERIFY(inbox.f.view.click(QStringLiteral("refreshChats")));
        // The whole list is compared, so the refresh must send these two requests in this order
        // and nothing more.
        QCOMPARE(inbox.sent(), (QStringList{Memberships, Conversations}));

        // A refused mark-all shows nothing.
        inbox.table.failing << QStringLiteral("PATCH notifications");
        QVERIFY(inbox.f.view.click(QStringLiteral("alertsTab")));
        // Exactly one request: the refusal leads to no second try and no reload of the alerts.
        QCOMPARE(inbox.sent(), QStringList{MarkAll});
        QVERIFY(!inbox.f.context.messages()->shown());
    }

    // Swiping between the pages does what the tabs do, and the tab bar follows.
    void swipingFollowsTheTabs()
    {
        Inbox inbox;
        QVERIFY(inbox.open());
        QTRY_COMPARE(inbox.all(QStringLiteral("conversationTile")).size(), 2);
        inbox.sent();
        QQuickItem *pages = inbox.f.view.find(QStringLiteral("inboxPages"));
        QQuickItem *tabs = inbox.f.view.find(QStringLiteral("inboxTabs"));
        // The first round builds the alerts page and the second finds it built; both must mark all
        // read once.
        for (int round = 0; round < 2; ++round) {
            // Setting the index on the pages themselves stands in for the swipe, as it bypasses
            // the tab bar.
            QVERIFY(QMetaObject::invokeMethod(pages, "setCurrentIndex", Q_ARG(int, 1)));
            QCOMPARE(tabs->property("currentIndex").toInt(), 1);
            QCOMPARE(inbox.sent().count(MarkAll), 1);
            QVERIFY(QMetaObject::invokeMethod(pages, "setCurrentIndex", Q_ARG(int, 0)));
            QCOMPARE(tabs->property("currentIndex").toInt(), 0);
            inbox.sent();
        }
        // And a tap on a tab after a swipe still turns the pages.
        QVERIFY(inbox.f.view.click(QStringLiteral("alertsTab")));
        QCOMPARE(pages->property("currentIndex").toInt(), 1);
    }

    // A new value of the unread chat count reloads the conversations; the same value does not.
    void newUnreadCountReloadsTheList()
    {
        Inbox inbox(true);
        QVERIFY(inbox.open());
        QTRY_VERIFY(inbox.counters.chats);
        inbox.counters.chats->add(1);
        QTRY_COMPARE(inbox.all(QStringLiteral("conversationTile")).size(), 2);
        // Drops the requests of the first load, so that the checks below see just what the next
        // counts cause.
        inbox.sent();
        inbox.counters.chats->add(1);
        QCOMPARE(inbox.sent(), QStringList());
        inbox.counters.chats->add(2);
        QCOMPARE(inbox.sent(), (QStringList{Memberships, Conversations}));
        QCOMPARE(inbox.f.view.textOf(QStringLiteral("chatsTabBadgeText")), QStringLiteral("2"));
    }

    // Each showing loads the list again: a new visit of the tab finds it kept and reloads it, and so
    // does the inbox shown again after a page above it went. Hidden, a new count waits for the showing.
    void eachShowingReloadsTheList()
    {
        Inbox inbox(true);
        QVERIFY(inbox.open());
        QTRY_VERIFY(inbox.counters.chats);
        inbox.counters.chats->add(1);
        QTRY_COMPARE(inbox.all(QStringLiteral("conversationTile")).size(), 2);
        inbox.sent();

        // A conversation begun while the user was on another tab.
        inbox.table.participants.push_back(Json{{"conversation_id", "c3"}});
        // Replaces the earlier answer under the same key. There are two rows before and after, so
        // the test has to wait for the names; a count of tiles could not tell the new list from
        // the old.
        inbox.table.others.insert(
            QStringLiteral("conversations"),
            QString::fromStdString(Json::array({conversationRow("c3", "u4", Json{{"first_name", "Brian"}}, "Still for sale?",
                                                                "2026-03-05T09:50:00Z"),
                                                conversationRow("c1", "u2", Json{{"first_name", "Amina"}},
                                                                "Delivery is free", "2026-03-05T09:30:00Z")})
                                       .dump()));
        // Destroys the screen but keeps f with its providers, as when the user leaves the tab.
        // Both root and state dangle until open() sets them again.
        delete inbox.root;
        QVERIFY(inbox.open());
        QTRY_COMPARE(inbox.texts(QStringLiteral("conversationName")), (QStringList{"Brian", "Amina"}));
        // Works on a copy, because replace changes the string in place. The id list ending in
        // "c2") becomes one ending in "c2","c3").
        const QString conversations = QString(Conversations).replace(QStringLiteral("\"c2\")"),
                                                                     QStringLiteral("\"c2\",\"c3\")"));
        QCOMPARE(inbox.sent(), (QStringList{Memberships, conversations}));

        inbox.root->setVisible(false);
        inbox.counters.chats->add(2);
        QCOMPARE(inbox.sent(), QStringList());
        inbox.root->setVisible(true);
        // Two reasons to reload meet here, the new showing and the count that came while hidden,
        // yet the list is loaded once.
        QCOMPARE(inbox.sent(), (QStringList{Memberships, conversations}));
        QCOMPARE(inbox.f.view.textOf(QStringLiteral("chatsTabBadgeText")), QStringLiteral("2"));
    }

    void emptyAndFailed()
    {
        {
            Inbox inbox;
            inbox.table.participants = Json::array();
            QVERIFY(inbox.open());
            QTRY_VERIFY(inbox.shown(QStringLiteral("chatsEmpty")));
            QVERIFY(inbox.f.view.click(QStringLiteral("browseListings")));
            QCOMPARE(inbox.f.router.location(), QStringLiteral("/search"));
            // A stack of one page means that the search took the inbox's place and was not pushed
            // on top of it.
            QCOMPARE(inbox.f.router.stack().size(), 1);
        }
        {
            Inbox inbox;
            // Fails the second query alone: the membership request begins with "GET
            // conversation_participants" and does not match, so the load gets as far as asking for
            // the conversations.
            inbox.table.failing << QStringLiteral("GET conversations");
            QVERIFY(inbox.open());
            QTRY_VERIFY(inbox.shown(QStringLiteral("chatsError")));
            // Checks just the prefix, leaving the wording of the failure itself free to change.
            QVERIFY(inbox.f.view.textOf(QStringLiteral("chatsError")).startsWith(QStringLiteral("Error: ")));
            QVERIFY(!inbox.shown(QStringLiteral("chatsRefresh")));
            // The refresh icon retries.
            inbox.table.failing.clear();
            QVERIFY(inbox.f.view.click(QStringLiteral("refreshChats")));
            QTRY_COMPARE(inbox.all(QStringLiteral("conversationTile")).size(), 2);
        }
    }
};

// Supplies main() and runs the private slots as tests. The .moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMessagesScreen)
#include "tst_messages_screen.moc"
