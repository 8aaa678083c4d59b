// The orders screen over a scripted backend: the two reads of each side (one after the other, with
// their exact filters), the cards' texts from raw rows, the marks and buttons of every status on
// both sides with the exact update each button sends and the reload after it, the headings and the
// empty texts, overlapping loads (only the latest one shows, each card with its own side's buttons),
// a failed load and a failed update (what stays, what is said), a pull, and a signed-out user.

#include "core/ui/message_bars.h"
#include "features/orders/screens/orders_screen_state.h"
#include "core/ui/user_text.h"
#include "support/app_fixture.h"
#include "support/pause_meter.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QQuickItem>
#include <QTest>

#include <algorithm>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::orders::OrdersCard;
using kavri::orders::OrdersScreenState;
using kavri::test::AppFixture;
using kavri::test::jsonResponse;
using kavri::test::sentBody;
using kavri::test::sentPath;
using kavri::test::sentQuery;

Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {

const QString kMe = QStringLiteral("user-me");

QString ordersPath()
{
    return kavri::test::FakeBackend::restTable(QStringLiteral("product_orders"));
}

// The request lines the screen sends for one side's load, in order.
QStringList loadLines(bool selling)
{
    return {QStringLiteral("GET product_orders?select=*,product:products(title)&%1=eq.%2"
                           "&order=created_at.desc.nullslast&limit=100")
                .arg(selling ? "seller_id" : "buyer_id", kMe),
            QStringLiteral("GET service_bookings?select=*,service:services(title)&%1=eq.%2"
                           "&order=created_at.desc.nullslast&limit=100")
                .arg(selling ? "provider_id" : "customer_id", kMe)};
}

QString line(const HttpRequest &r)
{
    QString table = sentPath(r).section(QLatin1Char('/'), -1);
    const QString query = sentQuery(r);
    return QString::fromLatin1(r.method) + QLatin1Char(' ') + table
           + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

Json order(const QString &id, const Json &status, const QString &title = QStringLiteral("Sony headphones"))
{
    Json row{{"id", id}, {"quantity", 1}, {"total", 950000.0}, {"currency", "UGX"}, {"phone", "+256700100200"},
             {"location", "Ntinda"}, {"note", nullptr}, {"product", Json{{"title", title}}}};
    if (!status.is_null())
        row["status"] = status;
    return row;
}

Json booking(const QString &id, const Json &status, const QString &title = QStringLiteral("Home cleaning"))
{
    Json row{{"id", id}, {"booking_date", "2026-12-20"}, {"booking_time", "14:30"}, {"phone", "+254711000222"},
             {"service", Json{{"title", title}}}};
    if (!status.is_null())
        row["status"] = status;
    return row;
}

// A backend holding each side's rows. Reads of a side answer that side's rows after the side's
// delay; a side set to fail answers 500. Updates answer `patchStatus`.
struct Backend
{
    Json ordersFor[2] = {Json::array(), Json::array()}; // [buying, selling]
    Json bookingsFor[2] = {Json::array(), Json::array()};
    int delayFor[2] = {0, 0};
    bool failFor[2] = {false, false};
    int patchStatus = 204;
    int patchDelay = 0;

    HttpResponse answer(const HttpRequest &r) const
    {
        if (r.method == QByteArrayLiteral("PATCH")) {
            if (patchStatus >= 400)
                return jsonResponse(patchStatus, Json{{"message", "new row violates row-level security policy"},
                                                      {"code", "42501"}, {"details", nullptr}, {"hint", nullptr}});
            return HttpResponse{patchStatus, {}, {}};
        }
        const int side = sideOf(r);
        if (failFor[side])
            return jsonResponse(500, Json{{"message", "down"}});
        return jsonResponse(200, sentPath(r) == ordersPath() ? ordersFor[side] : bookingsFor[side]);
    }
    static int sideOf(const HttpRequest &r)
    {
        const QString query = sentQuery(r);
        return query.contains(QLatin1String("seller_id=")) || query.contains(QLatin1String("provider_id=")) ? 1 : 0;
    }
    int delay(const HttpRequest &r) const
    {
        return r.method == QByteArrayLiteral("GET") ? delayFor[sideOf(r)] : patchDelay;
    }
};

// One card as drawn: its kind, texts (empty when hidden) and buttons.
struct DrawnCard
{
    QString kind;
    QString headline;
    QString detail;
    QString contact;
    QString note;
    QList<QQuickItem *> buttons;

    QStringList labels() const
    {
        QStringList out;
        for (QQuickItem *b : buttons)
            out << b->property("text").toString();
        return out;
    }
};

void collect(QQuickItem *item, const QStringList &names, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible())
        return;
    if (names.contains(item->objectName()))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, names, out);
}

// The visible items with one of `names` under `root`, top to bottom.
QList<QQuickItem *> shown(QQuickItem *root, const QStringList &names)
{
    QList<QQuickItem *> out;
    collect(root, names, out);
    std::stable_sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return out;
}

QString shownText(QQuickItem *card, const QString &name)
{
    const QList<QQuickItem *> items = shown(card, {name});
    return items.isEmpty() ? QString() : items.constFirst()->property("text").toString();
}

struct Screen
{
    explicit Screen(std::optional<QString> user = kMe) : f(std::move(user), QSize(400, 1600))
    {
        clock.start();
        f.backend.fake().setHandler([this](const HttpRequest &r) { return backend.answer(r); });
        f.backend.fake().setDelay([this](const HttpRequest &r) {
            const int delay = backend.delay(r);
            lastAnswerDue = std::max(lastAnswerDue, clock.elapsed() + delay);
            return delay;
        });
    }
    // A load the test no longer waits for (an older side's) still runs: its answers, and the
    // requests they lead to, arrive before the backend goes.
    ~Screen()
    {
        while (clock.elapsed() < lastAnswerDue + 40)
            QTest::qWait(10);
    }
    bool open()
    {
        root = f.view.load(QStringLiteral("features/orders/screens/OrdersScreen.qml"));
        state = root ? root->findChild<OrdersScreenState *>() : nullptr;
        return state != nullptr;
    }
    bool visible(const QString &name) const
    {
        QQuickItem *item = f.view.find(name);
        return item && item->isVisible();
    }
    QList<DrawnCard> cards() const
    {
        QList<DrawnCard> out;
        for (QQuickItem *card : shown(root, {QStringLiteral("orderCard"), QStringLiteral("bookingCard")})) {
            DrawnCard drawn{card->objectName() == QLatin1String("orderCard") ? QStringLiteral("order")
                                                                              : QStringLiteral("booking"),
                            shownText(card, QStringLiteral("cardHeadline")),
                            shownText(card, QStringLiteral("cardDetail")),
                            shownText(card, QStringLiteral("cardContact")),
                            shownText(card, QStringLiteral("cardNote")),
                            shown(card, {QStringLiteral("cardButton")})};
            out.append(drawn);
        }
        return out;
    }
    QStringList headlines() const
    {
        QStringList out;
        for (const DrawnCard &card : cards())
            out << card.headline;
        return out;
    }
    QStringList headings() const
    {
        QStringList out;
        for (QQuickItem *item : shown(root, {QStringLiteral("ordersHeading")}))
            out << item->property("text").toString();
        return out;
    }
    // The requests since the last take.
    QList<HttpRequest> sent()
    {
        return f.backend.fake().requests().mid(taken);
    }
    QStringList lines()
    {
        QStringList out;
        for (const HttpRequest &r : sent())
            out << line(r);
        return out;
    }
    QStringList takeLines()
    {
        const QStringList out = lines();
        taken = int(f.backend.fake().requests().size());
        return out;
    }
    void forget() { takeLines(); }
    int sentCount() { return int(sent().size()); }
    // Waits until the loads have ended and the list shows them.
    bool settled()
    {
        const bool done = QTest::qWaitFor([this] { return !state->loading(); }, 5000);
        f.view.settle(30);
        return done;
    }

    Backend backend;
    QElapsedTimer clock;
    qint64 lastAnswerDue = 0;
    int taken = 0;
    AppFixture f;
    QQuickItem *root = nullptr;
    OrdersScreenState *state = nullptr;
};

} // namespace

class TestOrdersScreen : public QObject
{
    Q_OBJECT
private slots:
    // Raw rows into card texts: values as the backend wrote them, nothing for null or missing,
    // the fallback titles, the contact line for the seller only.
    void cardTexts_data()
    {
        QTest::addColumn<bool>("isOrder");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("selling");
        QTest::addColumn<QStringList>("texts"); // headline, detail, contact, note

        const QByteArray full = R"({"id":"o1","status":"pending","quantity":2,"total":950000.00,"currency":"UGX",
            "phone":"+256700100200","location":"Ntinda, Kampala","note":"Please call first.",
            "product":{"title":"Sony WH-1000XM4"}})";
        QTest::newRow("order, seller") << true << full << true
                                       << QStringList{"🆕 pending · 2× Sony WH-1000XM4", "950000.0 UGX · cash on delivery",
                                                      "📞 +256700100200 · 📍 Ntinda, Kampala", "“Please call first.”"};
        QTest::newRow("order, buyer: no contact line")
            << true << full << false
            << QStringList{"🆕 pending · 2× Sony WH-1000XM4", "950000.0 UGX · cash on delivery", "", "“Please call first.”"};
        QTest::newRow("large amount stays a plain number")
            << true << QByteArray(R"({"id":"o2","status":"cancelled","quantity":1,"total":2100000.0,"currency":"UGX",
                 "product":{"title":"iPad"}})")
            << false << QStringList{"✖ cancelled · 1× iPad", "2100000.0 UGX · cash on delivery", "", ""};
        QTest::newRow("no status, product, note; nulls read as nothing")
            << true << QByteArray(R"({"id":"o3","quantity":null,"total":6500,"currency":"KES","phone":null,
                 "location":"Kilimani","note":null,"product":null})")
            << true << QStringList{"🆕 pending · × Product", "6500 KES · cash on delivery", "📞  · 📍 Kilimani", ""};
        QTest::newRow("product without a title, empty note, unknown status")
            << true << QByteArray(R"({"id":"o4","status":"rejected","quantity":1,"total":1.5,"currency":"USD",
                 "note":"","product":{"title":null}})")
            << false << QStringList{" rejected · 1× Product", "1.5 USD · cash on delivery", "", ""};
        const QByteArray fullBooking = R"({"id":"s1","status":"accepted","booking_date":"2026-12-20",
            "booking_time":"14:30","phone":"+254711000222","service":{"title":"Home cleaning"}})";
        QTest::newRow("booking, provider") << false << fullBooking << true
                                           << QStringList{"✅ accepted · Home cleaning", "📅 2026-12-20 at 14:30",
                                                          "📞 +254711000222", ""};
        QTest::newRow("booking, customer") << false << fullBooking << false
                                           << QStringList{"✅ accepted · Home cleaning", "📅 2026-12-20 at 14:30", "", ""};
        QTest::newRow("booking without status, service, date or time")
            << false << QByteArray(R"({"id":"s2","status":null,"booking_date":null,"service":null})") << true
            << QStringList{"🆕 pending · Service", "📅  at ", "📞 ", ""};
    }
    void cardTexts()
    {
        QFETCH(bool, isOrder);
        QFETCH(QByteArray, row);
        QFETCH(bool, selling);
        QFETCH(QStringList, texts);
        const Json parsed = Json::parse(row.toStdString());
        const OrdersCard card = isOrder ? OrdersCard::order(parsed, selling) : OrdersCard::booking(parsed, selling);
        QCOMPARE((QStringList{card.headline(), card.detail(), card.contact(), card.note()}), texts);
        QCOMPARE(card.table(), isOrder ? QStringLiteral("product_orders") : QStringLiteral("service_bookings"));
    }

    // Every status on both sides, as drawn: the mark, the buttons in order, and for each button the
    // one update it sends and the two reads of the same side after it.
    void statusTables_data()
    {
        QTest::addColumn<bool>("isOrder");
        QTest::addColumn<bool>("selling");
        QTest::addColumn<Json>("status");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QStringList>("buttons"); // "label>status written"

        const QString cancel = QStringLiteral("Cancel>cancelled");
        struct OrderCase
        {
            const char *name;
            Json status;
            QString mark;
            QStringList seller;
            QStringList buyer;
        };
        const QList<OrderCase> orders{
            {"pending", "pending", "🆕", {"Mark confirmed>confirmed", cancel}, {cancel}},
            {"confirmed", "confirmed", "✅", {"Mark delivering>delivering", cancel}, {cancel}},
            {"delivering", "delivering", "🚚", {"Mark delivered>delivered", cancel}, {cancel}},
            {"delivered", "delivered", "🎉", {}, {}},
            {"cancelled", "cancelled", "✖", {}, {}},
            {"no status", nullptr, "🆕", {"Mark confirmed>confirmed", cancel}, {cancel}},
            {"unknown status", "rejected", "", {cancel}, {cancel}},
        };
        for (const OrderCase &c : orders) {
            QTest::addRow("order %s, selling", c.name) << true << true << c.status << c.mark << c.seller;
            QTest::addRow("order %s, buying", c.name) << true << false << c.status << c.mark << c.buyer;
        }
        struct BookingCase
        {
            const char *name;
            Json status;
            QString mark;
            QStringList provider;
            QStringList customer;
        };
        const QList<BookingCase> bookings{
            {"pending", "pending", "🆕", {"Accept>accepted", "Decline>declined"}, {cancel}},
            {"accepted", "accepted", "✅", {"Mark completed>completed"}, {cancel}},
            {"declined", "declined", "✖", {}, {}},
            {"completed", "completed", "🎉", {}, {}},
            {"cancelled", "cancelled", "✖", {}, {}},
            {"no status", nullptr, "🆕", {"Accept>accepted", "Decline>declined"}, {cancel}},
        };
        for (const BookingCase &c : bookings) {
            QTest::addRow("booking %s, selling", c.name) << false << true << c.status << c.mark << c.provider;
            QTest::addRow("booking %s, buying", c.name) << false << false << c.status << c.mark << c.customer;
        }
    }
    void statusTables()
    {
        QFETCH(bool, isOrder);
        QFETCH(bool, selling);
        QFETCH(Json, status);
        QFETCH(QString, mark);
        QFETCH(QStringList, buttons);

        Screen s;
        const int side = selling ? 1 : 0;
        if (isOrder)
            s.backend.ordersFor[side] = Json::array({order("row-1", status)});
        else
            s.backend.bookingsFor[side] = Json::array({booking("row-1", status)});
        QVERIFY(s.open());
        if (!selling)
            QVERIFY(s.f.view.click(QStringLiteral("buyingSegment")));
        QVERIFY(s.settled());
        s.forget();

        const QString statusText = status.is_null() ? QStringLiteral("pending") : status.get<QString>();
        QList<DrawnCard> cards = s.cards();
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].kind, isOrder ? QStringLiteral("order") : QStringLiteral("booking"));
        QVERIFY2(cards[0].headline.startsWith(mark + QLatin1Char(' ') + statusText + QStringLiteral(" · ")),
                 qPrintable(cards[0].headline));
        QStringList labels;
        for (const QString &b : buttons)
            labels << b.section(QLatin1Char('>'), 0, 0);
        QCOMPARE(cards[0].labels(), labels);

        const QString table = isOrder ? QStringLiteral("product_orders") : QStringLiteral("service_bookings");
        for (int i = 0; i < buttons.size(); ++i) {
            QVERIFY(s.f.view.clickAt(s.cards()[0].buttons[i]));
            QTRY_COMPARE(s.sentCount(), 3);
            QVERIFY(s.settled());
            const HttpRequest patch = s.sent().constFirst();
            QCOMPARE(line(patch), QStringLiteral("PATCH ") + table + QStringLiteral("?id=eq.row-1"));
            QCOMPARE(sentBody(patch),
                     QByteArray(R"({"status":")") + buttons[i].section(QLatin1Char('>'), 1).toUtf8() + "\"}");
            QCOMPARE(s.takeLines().mid(1), loadLines(selling));
            QVERIFY(!s.f.context.messages()->shown());
        }
    }

    // The first load of each side: the orders, and the bookings only once the orders answered;
    // the spinner until both did; the cards in the loaded order under their headings.
    void firstLoadOfEachSide_data()
    {
        QTest::addColumn<bool>("selling");
        QTest::newRow("selling") << true;
        QTest::newRow("buying, chosen after the first load") << false;
    }
    void firstLoadOfEachSide()
    {
        QFETCH(bool, selling);
        Screen s;
        const int side = selling ? 1 : 0;
        s.backend.ordersFor[side] = Json::array({order("o-new", "pending", "Newest"), order("o-old", "delivered", "Oldest")});
        s.backend.bookingsFor[side] = Json::array({booking("b-1", "accepted", "Plumbing")});
        s.backend.delayFor[side] = 150;
        QVERIFY(s.open());
        QVERIFY(s.state->sellingSide());
        if (!selling) {
            QVERIFY(s.settled());
            QCOMPARE(s.takeLines(), loadLines(true));
            QVERIFY(s.f.view.click(QStringLiteral("buyingSegment")));
            QVERIFY(!s.state->sellingSide());
        }
        QVERIFY(s.state->loading());
        QTRY_COMPARE(s.sentCount(), 1);
        s.f.view.settle(60);
        QCOMPARE(s.sentCount(), 1); // the bookings wait for the orders
        QVERIFY(s.visible(QStringLiteral("ordersSpinner")));
        QVERIFY(s.settled());
        QCOMPARE(s.takeLines(), loadLines(selling));
        QVERIFY(!s.visible(QStringLiteral("ordersSpinner")));
        QVERIFY(!s.visible(QStringLiteral("ordersEmpty")));
        QCOMPARE(s.headings(), (QStringList{"Product orders", "Service bookings"}));
        QCOMPARE(s.headlines(), (QStringList{"🆕 pending · 1× Newest", "🎉 delivered · 1× Oldest", "✅ accepted · Plumbing"}));

        // Choosing the side already shown asks nothing.
        QVERIFY(s.f.view.click(selling ? QStringLiteral("sellingSegment") : QStringLiteral("buyingSegment")));
        s.f.view.settle(50);
        QCOMPARE(s.sentCount(), 0);
    }

    // A heading only over a list that has rows; with none at all, the side's empty text.
    void headingsAndEmptyTexts_data()
    {
        QTest::addColumn<bool>("selling");
        QTest::addColumn<bool>("withOrders");
        QTest::addColumn<bool>("withBookings");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("empty");
        QTest::newRow("bookings only") << true << false << true << QStringList{"Service bookings"} << "";
        QTest::newRow("orders only") << false << true << false << QStringList{"Product orders"} << "";
        QTest::newRow("nothing, selling") << true << false << false << QStringList() << "No orders or booking requests yet.";
        QTest::newRow("nothing, buying") << false << false << false << QStringList()
                                         << "You haven't ordered or booked anything yet.";
    }
    void headingsAndEmptyTexts()
    {
        QFETCH(bool, selling);
        QFETCH(bool, withOrders);
        QFETCH(bool, withBookings);
        QFETCH(QStringList, headings);
        QFETCH(QString, empty);
        Screen s;
        const int side = selling ? 1 : 0;
        if (withOrders)
            s.backend.ordersFor[side] = Json::array({order("o1", "pending")});
        if (withBookings)
            s.backend.bookingsFor[side] = Json::array({booking("b1", "pending")});
        QVERIFY(s.open());
        s.state->setSellingSide(selling);
        QVERIFY(s.settled());
        QCOMPARE(s.headings(), headings);
        QCOMPARE(s.visible(QStringLiteral("ordersEmpty")), !empty.isEmpty());
        if (!empty.isEmpty())
            QCOMPARE(s.f.view.textOf(QStringLiteral("ordersEmpty")), empty);
    }

    // Switching sides while a load runs: whichever answers last, only the latest load fills the
    // list and ends the spinner, and the rows shown always carry their own side's buttons.
    void overlappingLoads_data()
    {
        QTest::addColumn<int>("sellingDelay");
        QTest::addColumn<int>("buyingDelay");
        QTest::newRow("older load answers last") << 400 << 20;
        QTest::newRow("older load answers first") << 20 << 250;
    }
    void overlappingLoads()
    {
        QFETCH(int, sellingDelay);
        QFETCH(int, buyingDelay);
        Screen s;
        s.backend.ordersFor[1] = Json::array({order("sold", "pending", "Sold item")});
        s.backend.ordersFor[0] = Json::array({order("bought", "pending", "Bought item")});
        s.backend.delayFor[1] = sellingDelay;
        s.backend.delayFor[0] = buyingDelay;
        QVERIFY(s.open());
        QVERIFY(s.f.view.click(QStringLiteral("buyingSegment")));
        // Until the latest load has answered: the spinner and no card of the older one.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < buyingDelay * 2 - 40) {
            QVERIFY(s.state->loading());
            QVERIFY(s.visible(QStringLiteral("ordersSpinner")));
            QVERIFY(s.cards().isEmpty());
            QTest::qWait(10);
        }
        QVERIFY(s.settled());
        s.f.view.settle(std::max(sellingDelay, buyingDelay) * 2 + 100); // every answer is in
        QVERIFY(!s.state->loading());
        const QList<DrawnCard> cards = s.cards();
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].headline, QStringLiteral("🆕 pending · 1× Bought item"));
        QCOMPARE(cards[0].labels(), QStringList{"Cancel"});
        QCOMPARE(cards[0].contact, QString());
        QVERIFY(!s.state->sellingSide());
    }

    // While another side loads, and after that load failed, the cards shown are the last load's,
    // with that side's buttons and contact line; nothing is said and the spinner goes.
    void failedLoadKeepsRowsWithTheirSide()
    {
        Screen s;
        s.backend.ordersFor[1] = Json::array({order("sold", "pending", "Sold item")});
        s.backend.bookingsFor[1] = Json::array({booking("bk", "pending")});
        QVERIFY(s.open());
        QVERIFY(s.settled());
        const auto sellerView = [&s] {
            const QList<DrawnCard> cards = s.cards();
            return cards.size() == 2 && cards[0].labels() == QStringList{"Mark confirmed", "Cancel"}
                && cards[0].contact == QStringLiteral("📞 +256700100200 · 📍 Ntinda")
                && cards[1].labels() == QStringList{"Accept", "Decline"};
        };
        QVERIFY(sellerView());

        s.backend.failFor[0] = true;
        s.backend.delayFor[0] = 150;
        QVERIFY(s.f.view.click(QStringLiteral("buyingSegment")));
        s.f.view.settle(60);
        QVERIFY(s.visible(QStringLiteral("ordersSpinner")));
        QVERIFY(sellerView()); // below the spinner
        QVERIFY(s.settled());
        QVERIFY(!s.visible(QStringLiteral("ordersSpinner")));
        QVERIFY(sellerView());
        QVERIFY(!s.f.context.messages()->shown());
        QCOMPARE(s.takeLines(), loadLines(true) + loadLines(false).mid(0, 1));

        // A first load that fails: the empty text, nothing said.
        Screen first;
        first.backend.failFor[1] = true;
        QVERIFY(first.open());
        QVERIFY(first.settled());
        QCOMPARE(first.f.view.textOf(QStringLiteral("ordersEmpty")), QStringLiteral("No orders or booking requests yet."));
        QVERIFY(!first.f.context.messages()->shown());
    }

    // A refused update: "Could not update: " and the error in a bar of the default colours; the
    // cards stay and nothing is read again. A screen closed before the answer says nothing.
    void failedUpdate()
    {
        Screen s;
        s.backend.ordersFor[1] = Json::array({order("o1", "pending")});
        s.backend.patchStatus = 403;
        QVERIFY(s.open());
        QVERIFY(s.settled());
        s.forget();
        QVERIFY(s.f.view.click(QStringLiteral("cardButton")));
        QTRY_VERIFY(s.f.context.messages()->shown());
        const ui::MessageBar bar = s.f.context.messages()->current();
        QCOMPARE(bar.text, QStringLiteral("Could not update: PostgrestException(message: new row violates row-level "
                                          "security policy, code: 42501, details: null, hint: null)"));
        QCOMPARE(bar.background, ui::MessageBar::plain(QString()).background);
        s.f.view.settle(100);
        QCOMPARE(s.lines(), QStringList{"PATCH product_orders?id=eq.o1"});
        QCOMPARE(s.headlines(), QStringList{"🆕 pending · 1× Sony headphones"});
        QVERIFY(!s.state->loading());

        s.f.context.messages()->hide();
        s.backend.patchDelay = 100;
        QVERIFY(s.f.view.click(QStringLiteral("cardButton")));
        delete s.root; // the screen closes; the harness shows another view in its place
        s.root = s.f.view.loadText("import QtQuick\nItem {}\n");
        s.f.view.settle(250);
        QVERIFY(!s.f.context.messages()->shown());
    }

    // A pull loads the side again; its indicator stays until that load has ended, with the
    // cards still listed.
    void pullWaitsForTheLoad()
    {
        Screen s;
        s.backend.ordersFor[1] = Json::array({order("o1", "pending")});
        QVERIFY(s.open());
        QVERIFY(s.settled());
        s.forget();
        s.backend.delayFor[1] = 150;
        QTest::keyClick(s.f.view.window(), Qt::Key_F5);
        s.f.view.settle(60);
        QVERIFY(s.visible(QStringLiteral("pullIndicator")));
        QCOMPARE(s.cards().size(), 1);
        QVERIFY(s.settled());
        QVERIFY(!s.visible(QStringLiteral("pullIndicator")));
        QCOMPARE(s.takeLines(), loadLines(true));
    }

    // Signed out nothing is asked: no spinner, each side's empty text.
    void signedOut()
    {
        Screen s(std::nullopt);
        QVERIFY(s.open());
        QVERIFY(s.settled());
        QVERIFY(!s.visible(QStringLiteral("ordersSpinner")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("ordersEmpty")), QStringLiteral("No orders or booking requests yet."));
        QVERIFY(s.f.view.click(QStringLiteral("buyingSegment")));
        QVERIFY(s.settled());
        QCOMPARE(s.f.view.textOf(QStringLiteral("ordersEmpty")),
                 QStringLiteral("You haven't ordered or booked anything yet."));
        QTest::keyClick(s.f.view.window(), Qt::Key_F5);
        s.f.view.settle(50);
        QVERIFY(!s.visible(QStringLiteral("pullIndicator")));
        QCOMPARE(s.sentCount(), 0);
    }
    // A megabyte in each text other users wrote on a card (listing and service title, phone,
    // place, note, currency, date and time; one word, or lines of words): the cards show their
    // first parts and never hold the UI thread for long.
    void longTextsShowQuickly_data()
    {
        kavri::test::addLongTextRows();
    }
    void longTextsShowQuickly()
    {
        QFETCH(QString, text);
        const std::string value = text.toStdString();
        const QString bounded = ui::user_text::shown(text);
        Screen s;
        Json orderRow = order(QStringLiteral("o1"), "pending", text);
        for (const char *key : {"phone", "location", "note", "currency"})
            orderRow[key] = value;
        Json bookingRow = booking(QStringLiteral("b1"), "pending", text);
        for (const char *key : {"phone", "booking_date", "booking_time"})
            bookingRow[key] = value;
        s.backend.ordersFor[1] = Json::array({orderRow});
        s.backend.bookingsFor[1] = Json::array({bookingRow});
        kavri::test::PauseMeter pauses;
        QVERIFY(s.open());
        QVERIFY(s.settled());
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        const DrawnCard orderCard = s.cards().value(0);
        QCOMPARE(orderCard.kind, QStringLiteral("order"));
        QCOMPARE(orderCard.headline, QStringLiteral("🆕 pending · 1× ") + bounded);
        QCOMPARE(orderCard.detail, QStringLiteral("950000.0 ") + bounded + QStringLiteral(" · cash on delivery"));
        QCOMPARE(orderCard.contact, QStringLiteral("📞 ") + bounded + QStringLiteral(" · 📍 ") + bounded);
        QCOMPARE(orderCard.note, QStringLiteral("“") + bounded + QStringLiteral("”"));

        // The booking lies below the tall order card.
        QMetaObject::invokeMethod(s.f.view.find(QStringLiteral("ordersList")), "positionViewAtEnd");
        s.f.view.settle(30);
        const DrawnCard bookingCard = s.cards().value(s.cards().size() - 1);
        QCOMPARE(bookingCard.kind, QStringLiteral("booking"));
        QCOMPARE(bookingCard.headline, QStringLiteral("🆕 pending · ") + bounded);
        QCOMPARE(bookingCard.detail, QStringLiteral("📅 ") + bounded + QStringLiteral(" at ") + bounded);
        QCOMPARE(bookingCard.contact, QStringLiteral("📞 ") + bounded);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
    }
};

QTEST_MAIN(TestOrdersScreen)
#include "tst_orders_screen.moc"
