// The notifications page and its list: what the first showing sends, the rows (icons and colours by
// type, unread tint and dot, fall-back texts, age), a tap marking read and opening what the row is
// about, the chat look-up, delete, "Mark all as read", and failures that show nothing.

#include "app/features/notifications/notification_test_support.h"
#include "core/i18n/locale_provider.h"
#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "features/notifications/providers/notification_providers.h"
#include "features/notifications/screens/notifications_view_state.h"
#include "core/ui/user_text.h"
#include "support/app_fixture.h"
#include "support/pause_meter.h"
#include "support/record_sources.h"

#include <QQuickItem>
#include <QTest>

using kavri::backend::Json;
using namespace kavri;
using namespace kavri::notifications;
using namespace kavri::test;

namespace {

// Gives a moment on 5 March 2026 in UTC, the day the row times in these tests fall on, so ages
// follow from the hours and minutes alone.
QDateTime utc(int h, int mi)
{
    return QDateTime(QDate(2026, 3, 5), QTime(h, mi), Qt::UTC);
}

// Builds a notification from just the three fields the tap target is chosen by; `nullopt` stands
// for a column without a value. The id is fixed and the other fields keep their defaults.
NotificationModel model(std::optional<QString> type, std::optional<QString> entityType,
                        std::optional<QString> entityId)
{
    NotificationModel::Fields f;
    f.id = QStringLiteral("n1");
    f.type = std::move(type);
    f.entityType = std::move(entityType);
    f.entityId = std::move(entityId);
    return NotificationModel(std::move(f));
}

// One notifications page over a fake backend. `table` is both script and state: a test fills it
// before opening, changes sent by the page alter it, and later reads answer from it. The usual
// order is rows, `openWithRows`, `sent` to drop the first read, an action, then `sent` again for
// what the action caused.
struct Screen
{
    // The clock stands still at 10:00 UTC, so an age text does not depend on when the test runs: a
    // row from 09:58 stays 2 minutes old.
    Screen() : f(QStringLiteral("me"), QSize(400, 800), {ui::clockProvider.overrideWithValue(ui::Clock::fixed(utc(10, 0)))})
    {
        // The handler looks at `table` when a request comes in, so rows and failures a test sets
        // after construction still count. It holds `this`, so a Screen has to stay where it was
        // built.
        f.backend.fake().setHandler([this](const backend::HttpRequest &r) {
            // Marking read takes effect on the rows the next reads return.
            if (r.method == "PATCH" && !table.failing.contains(QStringLiteral("PATCH notifications"))) {
                const QString query = sentQuery(r);
                for (Json &row : table.rows) {
                    // An id filter matches one row. The user filter is compared by its start only,
                    // so "user_id=eq.me&is_read=eq.false" marks every row; setting the flag again
                    // on a row already read changes nothing, so that second condition need not be
                    // checked.
                    if (query == QStringLiteral("id=eq.") + QString::fromStdString(row["id"].get<std::string>())
                        || query.startsWith(QLatin1String("user_id=eq.me")))
                        row["is_read"] = true;
                }
            }
            if (r.method == "DELETE" && !table.failing.contains(QStringLiteral("DELETE notifications"))) {
                const QString query = sentQuery(r);
                for (auto it = table.rows.begin(); it != table.rows.end(); ++it) {
                    if (query == QStringLiteral("id=eq.") + QString::fromStdString((*it)["id"].get<std::string>())) {
                        // Erasing invalidates the iterator, so the loop has to end here and not go
                        // on to the increment.
                        table.rows.erase(it);
                        break;
                    }
                }
            }
            // The answer is made after the change, so a list read that follows a successful PATCH
            // or DELETE already shows its effect. A request listed in `failing` skips the change
            // and leaves the rows alone.
            return table.answer(r);
        });
        // The router starts on the page's own route, so a test can tell a tap that opened
        // something from one that left the location as it was.
        f.router.go(QStringLiteral("/notifications"));
    }

    // Loads the page and finds its state object among the children of the root. Returns false when
    // the page did not load or has no such object; `state` may be used only after true.
    bool open()
    {
        root = f.view.load(QStringLiteral("features/notifications/screens/NotificationsScreen.qml"));
        state = root ? root->findChild<NotificationsViewState *>() : nullptr;
        return state != nullptr;
    }
    bool openWithRows(int rows)
    {
        if (!open())
            return false;
        // The rows arrive with an answer after loading, so their number is polled for up to 3
        // seconds. It must match exactly: too many rows fail just as too few do.
        const bool shown = QTest::qWaitFor([&] { return tiles().size() == rows; }, 3000);
        f.view.settle(30);
        return shown;
    }

    // Collects the visible items of one name, sorted from top to bottom, so that an index means a
    // row on the screen. It needs a loaded view, as it starts at the root without a null check.
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        // Walks the visual children, not the QObject children, because items made by a view's
        // delegate hang in the visual tree.
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (item->objectName() == name && item->isVisible())
                out << item;
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(f.view.root());
        // The order of child items need not be the order on the screen, so the scene position
        // decides.
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return out;
    }
    QList<QQuickItem *> tiles() const { return all(QStringLiteral("notificationTile")); }
    // The item named `name` inside the `row`-th tile.
    QQuickItem *inTile(int row, const QString &name) const
    {
        // `value` gives null for a row that does not exist, where `at` would assert.
        QQuickItem *tile = tiles().value(row);
        if (!tile)
            return nullptr;
        // Depth first, and the first match wins. Unlike `all`, this also finds hidden items, which
        // lets a test check that a dot is there but not shown.
        const std::function<QQuickItem *(QQuickItem *)> visit = [&](QQuickItem *item) -> QQuickItem * {
            if (item->objectName() == name)
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = visit(child))
                    return found;
            }
            return nullptr;
        };
        return visit(tile);
    }
    QString tileText(int row, const QString &name) const
    {
        QQuickItem *item = inTile(row, name);
        // The marker keeps an absent item apart from an empty text, which is a valid result for a
        // row without a body.
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    // Returns the requests since the last call and moves the mark past them, so a call whose
    // result is dropped clears the record before the next action. Settling first gives requests
    // set off by a click time to go out.
    QStringList sent()
    {
        f.view.settle(30);
        QStringList lines = requestLines(f.backend.fake(), taken);
        taken = f.backend.fake().requestCount();
        return lines;
    }

    AppFixture f;
    NotificationTable table;
    QQuickItem *root = nullptr;
    NotificationsViewState *state = nullptr;
    // How many requests `sent` has already handed out; after the first list read it is 1, and the
    // next call begins with the second request.
    int taken = 0;
};

// The whole request line of the list read. Comparing it in full means a changed filter, column
// list or sort order fails the tests.
const QString ListRead = QStringLiteral("GET notifications?select=*&user_id=eq.me&order=created_at.desc.nullslast");

} // namespace

// Tests that need the page build their own Screen, so rows, route and request record never carry
// over from one test or data row to the next.
class TestNotificationsScreen : public QObject
{
    Q_OBJECT
private slots:
    void looksByType_data()
    {
        // A QVariant column can hold a missing type as well as a text. A missing type, an unknown
        // one and one in another letter case all give the same fall-back icon and grey.
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("color");
        QTest::newRow("order") << QVariant("order") << "shopping_bag" << QColor(0x7C, 0x3A, 0xED);
        QTest::newRow("message") << QVariant("message") << "chat_bubble_outline" << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("booking") << QVariant("booking") << "calendar_today" << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("rating") << QVariant("rating") << "star_outline" << QColor(0xEC, 0x48, 0x99);
        QTest::newRow("follow") << QVariant("follow") << "person_add_alt" << QColor(0x7C, 0x3A, 0xED);
        QTest::newRow("promo") << QVariant("promo") << "local_offer" << QColor(0xEF, 0x44, 0x44);
        QTest::newRow("price_drop") << QVariant("price_drop") << "trending_down" << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("ai") << QVariant("ai") << "auto_awesome" << QColor(0x7C, 0x3A, 0xED);
        QTest::newRow("unknown") << QVariant("weekly") << "notifications_none" << QColor(0x9C, 0xA3, 0xAF);
        QTest::newRow("case matters") << QVariant("Order") << "notifications_none" << QColor(0x9C, 0xA3, 0xAF);
        QTest::newRow("none") << QVariant() << "notifications_none" << QColor(0x9C, 0xA3, 0xAF);
    }
    void looksByType()
    {
        QFETCH(QVariant, type);
        QFETCH(QString, icon);
        QFETCH(QColor, color);
        // Icon and colour depend on the type alone, so a bare state object is enough, with no page
        // or backend.
        NotificationsViewState state;
        QCOMPARE(state.iconFor(type), icon);
        QCOMPARE(state.colorFor(type), color);
    }

    // The entity type, else the type, picks what a tap opens.
    void tapTargets_data()
    {
        QTest::addColumn<QVariantList>("fields"); // type, entity type, entity id
        QTest::addColumn<int>("kind");
        // For a chat target this column holds the conversation id, for the other kinds the route;
        // `tapTargets` picks the member to compare by the kind.
        QTest::addColumn<QString>("location");
        using K = NotificationTarget::Kind;
        const QVariant none;
        // The id is percent-encoded into the route: the space in "p 1" becomes %20, giving
        // "/product/p%201".
        QTest::newRow("product") << QVariantList{"price_drop", "product", "p 1"} << int(K::Push) << "/product/p%201";
        QTest::newRow("product without id") << QVariantList{"price_drop", "product", none} << int(K::Nothing) << "";
        // By its type alone this row would open "/bookings"; the entity type "product" is looked
        // at first and leads to the product.
        QTest::newRow("entity type wins") << QVariantList{"booking", "product", "p9"} << int(K::Push) << "/product/p9";
        QTest::newRow("service") << QVariantList{none, "service", "s1"} << int(K::Push) << "/service/s1";
        QTest::newRow("service without id") << QVariantList{"service", none, none} << int(K::Nothing) << "";
        // The id plays no part here: "b1" is given, yet the target is the list of bookings.
        QTest::newRow("booking") << QVariantList{"booking", none, "b1"} << int(K::Push) << "/bookings";
        QTest::newRow("search") << QVariantList{"promo", "search", none} << int(K::Push) << "/search";
        QTest::newRow("message") << QVariantList{"message", none, "c1"} << int(K::Chat) << "c1";
        // A missing conversation id keeps the kind Chat. The empty text stands for "no id", since
        // the check turns `nullopt` into an empty string.
        QTest::newRow("conversation without id") << QVariantList{none, "conversation", none} << int(K::Chat) << "";
        QTest::newRow("rating only marks read") << QVariantList{"rating", none, "r1"} << int(K::Nothing) << "";
        QTest::newRow("nothing") << QVariantList{none, none, none} << int(K::Nothing) << "";
    }
    void tapTargets()
    {
        QFETCH(QVariantList, fields);
        QFETCH(int, kind);
        QFETCH(QString, location);
        // A null QVariant has to become `nullopt`; `toString` alone would turn it into an empty
        // string, which is a different input.
        const auto text = [](const QVariant &v) { return v.isNull() ? std::nullopt : std::optional<QString>(v.toString()); };
        const NotificationTarget target =
            NotificationsViewState::targetOf(model(text(fields[0]), text(fields[1]), text(fields[2])));
        // The kind is checked first, as a failed QCOMPARE leaves the function and the branch below
        // relies on the kind.
        QCOMPARE(int(target.kind), kind);
        if (target.kind == NotificationTarget::Kind::Chat)
            QCOMPARE(target.conversationId.value_or(QString()), location);
        else
            QCOMPARE(target.location, location);
    }

    // The first showing reads the list once and nothing else; rows show their texts, unread ones
    // tinted with a dot.
    void firstShowingAndRows()
    {
        Screen s;
        // The poorest row the page has to cope with: a null type, no title or body key at all, and
        // a time that cannot be parsed.
        Json bare{{"id", "n3"}, {"user_id", "me"}, {"type", nullptr}, {"is_read", true}, {"created_at", "nonsense"}};
        s.table.rows = Json::array({notificationRow("n1", "2026-03-05T09:00:00Z", false, "order", "Order placed"),
                                    notificationRow("n2", "2026-03-05T09:58:00Z", true, "message", "New message"), bare});
        QVERIFY(s.openWithRows(3));
        // The exact list also proves what is not sent: showing the page marks nothing as read.
        QCOMPARE(s.sent(), QStringList{ListRead});
        QCOMPARE(s.f.view.textOf(QStringLiteral("appBarTitle")), QStringLiteral("Notifications"));

        QCOMPARE(s.tileText(0, QStringLiteral("notificationTitle")), QStringLiteral("Order placed"));
        QCOMPARE(s.tileText(0, QStringLiteral("notificationBody")), QStringLiteral("Body"));
        // From 09:00 to the fixed 10:00 is 60 minutes, worded as an hour.
        QCOMPARE(s.tileText(0, QStringLiteral("notificationTime")), QStringLiteral("about an hour ago"));
        QVERIFY(s.inTile(0, QStringLiteral("notificationDot"))->isVisible());
        // QColor keeps 16 bits per channel, so the expected value is built from fractions too:
        // 0.05 becomes 3277 of 65535. An 8-bit alpha of 13 would be stored as 3341 and not compare
        // equal.
        QCOMPARE(s.inTile(0, QStringLiteral("notificationBackground"))->property("color").value<QColor>(),
                 QColor::fromRgbF(0x7C / 255.0, 0x3A / 255.0, 0xED / 255.0, 0.05));
        QCOMPARE(s.tileText(1, QStringLiteral("notificationTime")), QStringLiteral("2 minutes ago"));
        QVERIFY(!s.inTile(1, QStringLiteral("notificationDot"))->isVisible());
        // Only the alpha counts, as the other channels of a fully transparent colour are not seen.
        QCOMPARE(s.inTile(1, QStringLiteral("notificationBackground"))->property("color").value<QColor>().alpha(), 0);
        // No title, body or usable time.
        QCOMPARE(s.tileText(2, QStringLiteral("notificationTitle")), QStringLiteral("Notification"));
        // An empty text here means the body item exists and holds nothing; an absent item would
        // read "<missing>".
        QCOMPARE(s.tileText(2, QStringLiteral("notificationBody")), QString());
        QCOMPARE(s.tileText(2, QStringLiteral("notificationIcon")), QStringLiteral("notifications_none"));
        // Every icon name is one glyph of the icon font, not a written word.
        for (int row = 0; row < 3; ++row)
            QVERIFY(s.inTile(row, QStringLiteral("notificationIcon"))->property("contentWidth").toReal() <= 21);
    }

    // A row lays out from the start edge: the icon box, then the texts with the time under them, the
    // delete button at the end; all mirrored in Arabic.
    void rowFollowsTheTextDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "en";
        QTest::newRow("arabic") << "ar";
    }

    void rowFollowsTheTextDirection()
    {
        QFETCH(QString, language);
        Screen s;
        // The language is set before the page loads, so the rows are laid out in its direction
        // from the start.
        runTask(s.f.container.read(i18n::localeProvider.notifier).set(language));
        s.table.rows = Json::array({notificationRow("n1", "2026-03-05T09:00:00Z", false, "order", "Order placed")});
        QVERIFY(s.openWithRows(1));
        QQuickItem *tile = s.tiles().value(0);
        const bool mirrored = language == QLatin1String("ar");
        // How far the named item starts from the row's start edge.
        const auto fromStart = [&](const QString &name) {
            QQuickItem *item = s.inTile(0, name);
            // Mapping into the tile adds up the offsets of the items in between, so nesting does
            // not matter.
            const QRectF box = item->mapRectToItem(tile, QRectF(0, 0, item->width(), item->height()));
            // In a mirrored row the start edge is the right one. In a tile 400 wide, a box whose
            // right side is at 384 starts 400 - 384 = 16 from it, the same number as a left side
            // at 16 in English.
            return mirrored ? tile->width() - box.right() : box.left();
        };
        QCOMPARE(fromStart(QStringLiteral("notificationIconBox")), 16.0);
        QCOMPARE(fromStart(QStringLiteral("notificationTitle")), 72.0);
        QCOMPARE(fromStart(QStringLiteral("notificationBody")), 72.0);
        QTRY_COMPARE(fromStart(QStringLiteral("notificationTime")), 72.0);
        QVERIFY(fromStart(QStringLiteral("notificationDelete")) > tile->width() / 2);
    }

    // Every type's icon name is one glyph of the icon font, not a word written out.
    void everyIconIsAGlyph()
    {
        Screen s;
        // The last entry is no known type and stands for the fall-back icon. The number of entries
        // has to match the 9 rows waited for and looped over below.
        const char *types[] = {"order", "message", "booking", "rating", "follow", "promo", "price_drop", "ai", "other"};
        int minute = 0;
        for (const char *type : types) {
            // The minute is padded to two digits, so 3 gives "2026-03-05T09:03:00Z". The bytes are
            // kept in a named variable because `constData` points into them during the next call.
            const QByteArray at = QStringLiteral("2026-03-05T09:%1:00Z").arg(minute++, 2, 10, QLatin1Char('0')).toLatin1();
            s.table.rows.push_back(notificationRow(type, at.constData(), false, type));
        }
        QVERIFY(s.openWithRows(9));
        for (int row = 0; row < 9; ++row) {
            QQuickItem *icon = s.inTile(row, QStringLiteral("notificationIcon"));
            // An icon font draws a known name as a single glyph. A name it does not know comes out
            // letter by letter and is far wider than the limit, and the message then shows that
            // name.
            QVERIFY2(icon->property("contentWidth").toReal() <= 21, qPrintable(icon->property("text").toString()));
        }
    }

    void emptyAndFailed()
    {
        {
            Screen s;
            QVERIFY(s.open());
            QTRY_COMPARE(s.state->phase(), QStringLiteral("empty"));
            QVERIFY(s.f.view.find(QStringLiteral("notificationsEmpty")));
            QCOMPARE(s.f.view.textOf(QStringLiteral("notificationsEmptyTitle")), QStringLiteral("No notifications yet"));
        }
        {
            Screen s;
            // Set before opening, because showing the page is what sends the read.
            s.table.failing << QStringLiteral("GET notifications");
            QVERIFY(s.open());
            QTRY_COMPARE(s.state->phase(), QStringLiteral("error"));
            QVERIFY(s.f.view.textOf(QStringLiteral("notificationsError")).startsWith(QStringLiteral("Error: PostgrestException(message: boom")));
            // A refresh control that does not exist and one that is hidden both pass; what matters
            // is that none can be seen beside the error.
            QQuickItem *pull = s.f.view.find(QStringLiteral("notificationsRefresh"));
            QVERIFY(!pull || !pull->isVisible());
        }
    }

    // A tap marks the row read (also one already read) and opens what it is about; the list and the
    // count load again.
    void tapMarksReadAndOpens()
    {
        Screen s;
        Json priceDrop = notificationRow("n1", "2026-03-05T09:00:00Z", false, "price_drop");
        priceDrop["entity_type"] = "product";
        priceDrop["entity_id"] = "p9";
        s.table.rows = Json::array({priceDrop, notificationRow("n2", "2026-03-05T08:00:00Z", true, "rating")});
        QVERIFY(s.openWithRows(2));
        s.sent();
        // The point lies in the text column, which starts 72 from the edge, and well away from the
        // delete button in the far half.
        QVERIFY(s.f.view.clickAt(s.tiles().at(0), QPointF(100, 30)));
        QCOMPARE(s.f.router.location(), QStringLiteral("/product/p9"));
        // The order matters: the list is read after the mark, so it comes back with the row
        // already read.
        QCOMPARE(s.sent(), (QStringList{"PATCH notifications?id=eq.n1", ListRead}));
        // Goes back to the list, so that the second tap starts from the notifications route again.
        s.f.router.pop();
        QTRY_VERIFY(!s.inTile(0, QStringLiteral("notificationDot"))->isVisible());
        QVERIFY(s.f.view.clickAt(s.tiles().at(1), QPointF(100, 30)));
        // Row n2 was read from the start, and the update is still sent.
        QCOMPARE(s.sent(), (QStringList{"PATCH notifications?id=eq.n2", ListRead}));
        QCOMPARE(s.f.router.location(), QStringLiteral("/notifications"));
    }

    // A message notification opens the chat with the other participant, or the inbox when there is
    // none or the look-up fails.
    void messageOpensTheChat_data()
    {
        QTest::addColumn<Json>("participants");
        QTest::addColumn<bool>("lookupFails");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariantMap>("arguments");
        // The signed-in user's own entry; it must never be taken for the other side of the chat.
        const Json me{{"user_id", "me"}, {"profile", Json{{"first_name", "Me"}}}};
        QTest::newRow("other participant")
            << Json::array({me, Json{{"user_id", "u2"}, {"profile", Json{{"first_name", "Amina"}, {"last_name", "Nakato"},
                                                                       {"profile_photo", "https://x/a.jpg"}}}}})
            << false << "/chat/c1"
            << QVariantMap{{"otherUserId", "u2"}, {"otherUserName", "Amina Nakato"}, {"otherUserPhoto", "https://x/a.jpg"}};
        QTest::newRow("no names, no profile")
            << Json::array({Json{{"user_id", "u3"}, {"profile", nullptr}}}) << false << "/chat/c1"
            << QVariantMap{{"otherUserId", "u3"}, {"otherUserName", "Chat"}};
        QTest::newRow("empty names") << Json::array({Json{{"user_id", "u3"}, {"profile", Json{{"first_name", ""}, {"last_name", ""}}}}})
                                     << false << "/chat/c1" << QVariantMap{{"otherUserId", "u3"}, {"otherUserName", "Chat"}};
        QTest::newRow("only me") << Json::array({me}) << false << "/messages" << QVariantMap();
        QTest::newRow("look-up fails") << Json::array() << true << "/messages" << QVariantMap();
    }
    void messageOpensTheChat()
    {
        QFETCH(Json, participants);
        QFETCH(bool, lookupFails);
        QFETCH(QString, location);
        QFETCH(QVariantMap, arguments);
        Screen s;
        Json row = notificationRow("n1", "2026-03-05T09:00:00Z", false, "message");
        // The conversation id comes in `related_id` here, not in `entity_id` as for the product
        // row of the tap test.
        row["related_id"] = "c1";
        s.table.rows = Json::array({row});
        s.table.participants = participants;
        if (lookupFails)
            s.table.failing << QStringLiteral("GET conversation_participants");
        QVERIFY(s.openWithRows(1));
        s.sent();
        QVERIFY(s.f.view.clickAt(s.tiles().at(0), QPointF(100, 30)));
        // The route depends on the answer to the look-up, so it is polled.
        QTRY_COMPARE(s.f.router.location(), location);
        const QStringList sent = s.sent();
        // Look-up and mark are each searched for in the list, so their order is left open.
        QVERIFY(sent.contains(QStringLiteral("GET conversation_participants?select=user_id,profile:profiles(first_name,last_name,profile_photo)&conversation_id=eq.c1")));
        QVERIFY(sent.contains(QStringLiteral("PATCH notifications?id=eq.n1")));
        if (!arguments.isEmpty()) {
            const QVariantMap shown = s.f.router.stack().constLast().arguments();
            for (auto it = arguments.begin(); it != arguments.end(); ++it)
                QCOMPARE(shown.value(it.key()), it.value());
            // The loop above checks only the expected keys. This line also catches a photo key
            // handed over for someone without a photo.
            QCOMPARE(shown.contains(QStringLiteral("otherUserPhoto")), arguments.contains(QStringLiteral("otherUserPhoto")));
        }
    }

    // Delete needs no confirmation; "Mark all as read" clears every tint and dot and the count.
    void deleteAndMarkAll()
    {
        Screen s;
        s.table.rows = Json::array({notificationRow("n1", "2026-03-05T09:00:00Z"), notificationRow("n2", "2026-03-05T08:00:00Z"),
                                    notificationRow("n3", "2026-03-05T07:00:00Z")});
        // Takes settled counts only: values seen while a reload is running are skipped, so an old
        // number is not recorded again. It is declared before the subscription and therefore
        // outlives it, as the callback writes into it.
        QList<int> counts;
        auto count = s.f.container.listen(unreadNotificationsProvider, [&](const state::AsyncValue<int> &v) {
            if (v.hasValue() && !v.isLoading())
                counts << v.value();
        });
        QVERIFY(s.openWithRows(3));
        QTRY_COMPARE(counts, QList<int>{3});
        s.sent();
        QVERIFY(s.f.view.clickAt(s.inTile(1, QStringLiteral("notificationDelete"))));
        QTRY_COMPARE(s.tiles().size(), 2);
        // Only the first two requests are compared, since the count is being listened to here and
        // may be read again after them.
        QCOMPARE(s.sent().mid(0, 2), (QStringList{"DELETE notifications?id=eq.n2", ListRead}));
        // The button sits inside the tile, so this also shows that pressing it did not open
        // anything.
        QCOMPARE(s.f.router.location(), QStringLiteral("/notifications"));

        QVERIFY(s.f.view.click(QStringLiteral("markAllAsRead")));
        // With n2 gone, rows 0 and 1 are n1 and n3, both unread until now.
        QTRY_VERIFY(!s.inTile(0, QStringLiteral("notificationDot"))->isVisible());
        QVERIFY(!s.inTile(1, QStringLiteral("notificationDot"))->isVisible());
        QCOMPARE(s.inTile(0, QStringLiteral("notificationBackground"))->property("color").value<QColor>().alpha(), 0);
        QTRY_COMPARE(counts.last(), 0);
        QCOMPARE(s.sent().first(), QStringLiteral("PATCH notifications?user_id=eq.me&is_read=eq.false"));
    }

    // Refused changes are logged only: no bar, the rows as they were, nothing reloaded.
    void failuresShowNothing()
    {
        Screen s;
        s.table.rows = Json::array({notificationRow("n1", "2026-03-05T09:00:00Z", false, "rating")});
        QVERIFY(s.openWithRows(1));
        // Set only after the rows are shown; the list read itself is not among the failures.
        s.table.failing << QStringLiteral("PATCH notifications") << QStringLiteral("DELETE notifications");
        s.sent();
        // A "rating" row opens nothing, so the page stays in place for the two clicks that follow.
        QVERIFY(s.f.view.clickAt(s.tiles().at(0), QPointF(100, 30)));
        QVERIFY(s.f.view.clickAt(s.inTile(0, QStringLiteral("notificationDelete"))));
        QVERIFY(s.f.view.click(QStringLiteral("markAllAsRead")));
        // Three changes and no list read between or after them: a refused change must not cause a
        // reload.
        QCOMPARE(s.sent(), (QStringList{"PATCH notifications?id=eq.n1", "DELETE notifications?id=eq.n1",
                                        "PATCH notifications?user_id=eq.me&is_read=eq.false"}));
        QVERIFY(!s.f.context.messages()->shown());
        QCOMPARE(s.tiles().size(), 1);
        // The dot must still be there, so a refused mark may not leave the row looking read.
        QVERIFY(s.inTile(0, QStringLiteral("notificationDot"))->isVisible());
    }
    // A megabyte in a notification's title and body (one word, or lines of words), as a trigger
    // copies other users' titles and messages into them: the row shows their first parts and never
    // holds the UI thread for long.
    void longTextsShowQuickly_data()
    {
        kavri::test::addLongTextRows();
    }
    void longTextsShowQuickly()
    {
        QFETCH(QString, text);
        Screen s;
        Json row = notificationRow("n1", "2026-03-05T09:58:00Z");
        row["title"] = text.toStdString();
        row["body"] = text.toStdString();
        s.table.rows = Json::array({row});
        // Started before the page opens, so that loading, the answer and the layout of the rows
        // all fall within the measured time.
        kavri::test::PauseMeter pauses;
        QVERIFY(s.openWithRows(1));
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        // The row has to hold exactly the shortened form that `shown` gives, not the whole text
        // cut off by the layout.
        QCOMPARE(s.tileText(0, QStringLiteral("notificationTitle")), ui::user_text::shown(text));
        QCOMPARE(s.tileText(0, QStringLiteral("notificationBody")), ui::user_text::shown(text));
    }
};

// Supplies `main`. The moc file is included after it because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(TestNotificationsScreen)
#include "tst_notifications_screen.moc"
