// The orders screen against the local backend. Amina, a demo seller, sees her demo orders and her
// service booking with the seller's buttons, and her purchases on the buying side; she moves an order
// Chloe placed for this test on to "confirmed", and Chloe, on her buying side, cancels it. The
// requests of every load and change are asserted. Other programs share the database, so demo rows
// are only read, the order made here is the only one changed, and it is deleted at the end.

#include "core/backend/backend_client.h"
#include "features/auth/providers/auth_providers.h"
#include "features/orders/screens/orders_screen_state.h"
#include "support/backend_rows.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;
using kavri::test::signIn;

namespace {

// These ids are fixed in the demo data, so the expected request lines and the inserted order can
// name them without a lookup.
const QString kAmina = QStringLiteral("00000000-0000-4000-8000-000000000002");
const QString kChloe = QStringLiteral("00000000-0000-4000-8000-000000000004");
const QString kHeadphones = QStringLiteral("a0000000-0000-4000-8000-000000000004"); // Amina's, 950,000 UGX

// The requests of one load of the screen, in the order they are sent: orders, then bookings. The
// side picks the filter column of each, so loadLines(true, kAmina) expects seller_id and
// provider_id, and false expects buyer_id and customer_id. The tests compare the whole list, so an
// extra, missing or swapped request fails.
QStringList loadLines(bool selling, const QString &user)
{
    return {QStringLiteral("GET product_orders?select=*,product:products(title)&%1=eq.%2"
                           "&order=created_at.desc.nullslast&limit=100")
                .arg(selling ? "seller_id" : "buyer_id", user),
            QStringLiteral("GET service_bookings?select=*,service:services(title)&%1=eq.%2"
                           "&order=created_at.desc.nullslast&limit=100")
                .arg(selling ? "provider_id" : "customer_id", user)};
}

// One card as drawn.
struct Card
{
    QString kind;
    QStringList texts; // headline, detail, contact, note (empty when not shown)
    // The items belong to the loaded screen, so a Card is a snapshot: after a reload or a new
    // screen it has to be fetched again before its buttons are clicked.
    QList<QQuickItem *> buttons;

    QStringList labels() const
    {
        QStringList out;
        for (QQuickItem *b : buttons)
            out << b->property("text").toString();
        return out;
    }
};

// Walks the drawn items depth first and starts with `item` itself. A hidden item ends its branch,
// and a match does not, so named items inside a match are found too.
void collect(QQuickItem *item, const QStringList &names, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible())
        return;
    if (names.contains(item->objectName()))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, names, out);
}

// Child order need not be screen order, so the matches are sorted by their height in the scene.
// The sort is stable: buttons side by side have the same y and keep their tree order, which the
// label checks rely on.
QList<QQuickItem *> shown(QQuickItem *root, const QStringList &names)
{
    QList<QQuickItem *> out;
    collect(root, names, out);
    std::stable_sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return out;
}

QList<Card> cards(QQuickItem *root)
{
    QList<Card> out;
    for (QQuickItem *card : shown(root, {QStringLiteral("orderCard"), QStringLiteral("bookingCard")})) {
        Card c{card->objectName(), {}, shown(card, {QStringLiteral("cardButton")})};
        // Each name adds exactly one entry, empty when nothing is drawn, so the indexes stay
        // fixed: 0 headline, 1 detail, 2 contact, 3 note.
        for (const char *name : {"cardHeadline", "cardDetail", "cardContact", "cardNote"}) {
            const QList<QQuickItem *> items = shown(card, {QString::fromLatin1(name)});
            c.texts << (items.isEmpty() ? QString() : items.constFirst()->property("text").toString());
        }
        out.append(c);
    }
    return out;
}

// The card whose texts hold `text`.
std::optional<Card> cardWith(QQuickItem *root, const QString &text)
{
    // The list is searched for an equal string, not for a part of one, so callers pass a whole
    // line as drawn. The topmost match wins.
    for (const Card &c : cards(root))
        if (c.texts.contains(text))
            return c;
    return std::nullopt;
}

// Top to bottom. A section without rows is expected to have no heading, as on Amina's buying side,
// which has no bookings.
QStringList headings(QQuickItem *root)
{
    QStringList out;
    for (QQuickItem *item : shown(root, {QStringLiteral("ordersHeading")}))
        out << item->property("text").toString();
    return out;
}

// Deletes the order made here when the test ends, however it ends (only an administrator may).
struct OrderCleanup
{
    // Empty until the insert has given an id, so a test that ends earlier deletes nothing.
    QString id;
    // A failed QVERIFY or QCOMPARE returns from the test function, so the destructor runs on that
    // path as well.
    ~OrderCleanup()
    {
        if (id.isEmpty())
            return;
        // An exception leaving a destructor would end the program, so a failed delete is only
        // logged.
        try {
            test::LocalBackendClient admin;
            runTask(admin.client->start());
            signIn(*admin.client, QStringLiteral("admin@kavri.local"), QStringLiteral("kavri-admin-2026"));
            backend::QueryBuilder query = admin.client->from(QStringLiteral("product_orders"));
            query.deleteRows().eq(QStringLiteral("id"), Json(id));
            runTask(query.execute());
        } catch (const std::exception &e) {
            qWarning() << "the test's order was not deleted:" << e.what();
        }
    }
};

} // namespace

// One slot holds the whole run because each step needs the status the step before left: pending,
// then confirmed, then cancelled.
class TestOrdersE2e : public QObject
{
    Q_OBJECT
private slots:
    void init() { guestMode = false; }

    void sellerConfirmsAndBuyerCancels()
    {
        // Chloe orders Amina's headphones; the note, new each run, finds the card on both sides.
        const QString note = QStringLiteral("Orders test %1").arg(QRandomGenerator::global()->bounded(100000, 999999));
        // The card draws the note between these curly quotes, and cardWith compares whole lines.
        const QString quotedNote = QStringLiteral("“") + note + QStringLiteral("”");
        // Declared before the fixture, so it is destroyed after it: the row goes once the screen
        // is closed.
        OrderCleanup cleanup;
        {
            test::LocalBackendClient chloe;
            runTask(chloe.client->start());
            signIn(*chloe.client, QStringLiteral("chloe@kavri.local"), QStringLiteral("chloe-demo-2026"));
            backend::QueryBuilder insert = chloe.client->from(QStringLiteral("product_orders"));
            insert.insert(Json{{"product_id", kHeadphones}, {"seller_id", kAmina}, {"buyer_id", kChloe},
                               {"quantity", 1}, {"total", 950000}, {"currency", "UGX"}, {"phone", "+971500000004"},
                               {"location", "Dubai Marina"}, {"note", note}})
                .select(QStringLiteral("id"));
            const Json row = runTask(insert.single());
            // Kept at once, since from here on every way out of the test has to delete the row.
            cleanup.id = row.at("id").get<QString>();
        }

        // The window is very tall because the test never scrolls to a card.
        LocalAppFixture f(QSize(400, 2600));
        signIn(*f.client, QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        QVERIFY(f.counter->waitIdle());
        // Drops the requests of the sign-in. Waiting for idle first keeps a late one out of the
        // next comparison.
        f.counter->take();

        QQuickItem *root = f.view.load(QStringLiteral("features/orders/screens/OrdersScreen.qml"));
        QVERIFY(root);
        auto *state = root->findChild<orders::OrdersScreenState *>();
        QVERIFY(state);
        // The same three waits follow each load below: the requests end, the state stops loading,
        // and a short settle lets the cards be drawn, since the checks read drawn items.
        QVERIFY(f.counter->waitIdle());
        QTRY_VERIFY(!state->loading());
        f.view.settle(50);
        QCOMPARE(f.counter->take(), loadLines(true, kAmina));

        // Demo rows, as the seller and provider sees them.
        QCOMPARE(headings(root), (QStringList{"Product orders", "Service bookings"}));
        const auto watch = cardWith(root, QStringLiteral("🚚 delivering · 1× Casio Edifice Watch"));
        QVERIFY(watch);
        // The headline was matched by the search, so mid(1) leaves detail, contact and note. The
        // last is empty because this order has no note.
        QCOMPARE(watch->texts.mid(1), (QStringList{"350000.0 UGX · cash on delivery",
                                                   "📞 +254711000222 · 📍 Kololo, Kampala", ""}));
        QCOMPARE(watch->labels(), (QStringList{"Mark delivered", "Cancel"}));
        const auto tablet = cardWith(root, QStringLiteral("✖ cancelled · 1× Samsung Galaxy Tab S8"));
        QVERIFY(tablet);
        QCOMPARE(tablet->texts.mid(1), (QStringList{"2100000.0 UGX · cash on delivery",
                                                    "📞 +971500000004 · 📍 Entebbe", "“Gift wrap please.”"}));
        // A cancelled order is finished, so even the seller has no button left.
        QCOMPARE(tablet->labels(), QStringList());
        const auto repair = cardWith(root, QStringLiteral("✅ accepted · Phone Screen Repair"));
        QVERIFY(repair);
        QCOMPARE(repair->kind, QStringLiteral("bookingCard"));
        // Only the ends of the line are checked; the day between them is left open.
        QVERIFY(repair->texts[1].startsWith(QStringLiteral("📅 ")) && repair->texts[1].endsWith(QStringLiteral(" at 14:30")));
        QCOMPARE(repair->texts[2], QStringLiteral("📞 +256700100200"));
        QCOMPARE(repair->labels(), QStringList{"Mark completed"});

        // Chloe's order, newest: Amina confirms it.
        auto mine = cardWith(root, quotedNote);
        QVERIFY(mine);
        QCOMPARE(mine->texts.mid(0, 3), (QStringList{"🆕 pending · 1× Sony WH-1000XM4 Headphones",
                                                     "950000.0 UGX · cash on delivery",
                                                     "📞 +971500000004 · 📍 Dubai Marina"}));
        QCOMPARE(mine->labels(), (QStringList{"Mark confirmed", "Cancel"}));
        // The labels were compared just above, so button 0 is known to be "Mark confirmed".
        QVERIFY(f.view.clickAt(mine->buttons[0]));
        QVERIFY(f.counter->waitIdle());
        QTRY_VERIFY(!state->loading());
        f.view.settle(50);
        // One change to this order alone, then a full load of the side being shown.
        QCOMPARE(f.counter->take(), QStringList{"PATCH product_orders?id=eq." + cleanup.id} + loadLines(true, kAmina));
        QVERIFY(!f.context.messages()->shown());
        // The card found earlier still holds the old texts, so it is looked up again.
        mine = cardWith(root, quotedNote);
        QVERIFY(mine);
        QCOMPARE(mine->texts[0], QStringLiteral("✅ confirmed · 1× Sony WH-1000XM4 Headphones"));
        QCOMPARE(mine->labels(), (QStringList{"Mark delivering", "Cancel"}));

        // Her purchases: Esther's maize flour, which she may only cancel; no bookings.
        QVERIFY(f.view.click(QStringLiteral("buyingSegment")));
        QVERIFY(f.counter->waitIdle());
        QTRY_VERIFY(!state->loading());
        f.view.settle(50);
        QCOMPARE(f.counter->take(), loadLines(false, kAmina));
        QCOMPARE(headings(root), QStringList{"Product orders"});
        const auto flour = cardWith(root, QStringLiteral("✅ confirmed · 3× Maize Flour 10kg"));
        QVERIFY(flour);
        // The contact line is empty on the buying side, here and on Chloe's card below; phone and
        // place are drawn for the seller.
        QCOMPARE(flour->texts.mid(1), (QStringList{"3600.0 KES · cash on delivery", "", "“Office delivery.”"}));
        QCOMPARE(flour->labels(), QStringList{"Cancel"});
        // Amina is the seller of this order, so it must not turn up among her purchases.
        QVERIFY(!cardWith(root, quotedNote));

        // Chloe, on her buying side, cancels the confirmed order.
        delete root;
        // The old screen is deleted before the user changes, so it cannot add requests to those
        // counted for Chloe.
        runTask(f.client->auth().signOut());
        signIn(*f.client, QStringLiteral("chloe@kavri.local"), QStringLiteral("chloe-demo-2026"));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();
        root = f.view.load(QStringLiteral("features/orders/screens/OrdersScreen.qml"));
        QVERIFY(root);
        // The earlier state went with its screen, so the pointer has to be found anew.
        state = root->findChild<orders::OrdersScreenState *>();
        QVERIFY(state);
        // A new screen starts on the selling side, whatever side the last one was left on.
        QVERIFY(state->sellingSide());
        QVERIFY(f.counter->waitIdle());
        QTRY_VERIFY(!state->loading());
        QVERIFY(f.view.click(QStringLiteral("buyingSegment")));
        QVERIFY(f.counter->waitIdle());
        QTRY_VERIFY(!state->loading());
        f.view.settle(50);
        // Nothing was taken between the first load and the switch, so four lines are expected: two
        // for selling, then two for buying.
        QCOMPARE(f.counter->take(), loadLines(true, kChloe) + loadLines(false, kChloe));
        mine = cardWith(root, quotedNote);
        QVERIFY(mine);
        QCOMPARE(mine->texts.mid(0, 3), (QStringList{"✅ confirmed · 1× Sony WH-1000XM4 Headphones",
                                                     "950000.0 UGX · cash on delivery", ""}));
        QCOMPARE(mine->labels(), QStringList{"Cancel"});
        QVERIFY(f.view.clickAt(mine->buttons[0]));
        QVERIFY(f.counter->waitIdle());
        QTRY_VERIFY(!state->loading());
        f.view.settle(50);
        QCOMPARE(f.counter->take(), QStringList{"PATCH product_orders?id=eq." + cleanup.id} + loadLines(false, kChloe));
        mine = cardWith(root, quotedNote);
        QVERIFY(mine);
        QCOMPARE(mine->texts[0], QStringLiteral("✖ cancelled · 1× Sony WH-1000XM4 Headphones"));
        QCOMPARE(mine->labels(), QStringList());

        backend::QueryBuilder stored = f.client->from(QStringLiteral("product_orders"));
        // Reads the row itself, so the result does not rest on what the screen shows.
        stored.select(QStringLiteral("status")).eq(QStringLiteral("id"), Json(cleanup.id));
        const Json rows = runTask(stored.execute());
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0]["status"].get<QString>(), QStringLiteral("cancelled"));
    }
};

QTEST_MAIN(TestOrdersE2e)
#include "tst_orders_e2e.moc"
