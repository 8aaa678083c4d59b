// Report, block and the cash-on-delivery order against the local backend, driven through the views
// as the demo buyer David: a report stored and the same report refused as a duplicate (also one made
// in the demo data), a block row written and removed again, and an order of two laptops whose row the seller
// gets a notification of. Other programs share the database, so only rows made here are asserted.

#include "core/backend/backend_client.h"
#include "support/backend_rows.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QRandomGenerator>
#include <QTest>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::rows;
using kavri::test::runTask;
using kavri::test::signIn;

namespace {

// The ids are written out because the tests put them into QML text and filters and compare them
// with columns read back, so they must match the demo data exactly.
const QString kAmina = QStringLiteral("00000000-0000-4000-8000-000000000002");
const QString kDavid = QStringLiteral("00000000-0000-4000-8000-000000000005");
const QString kEsther = QStringLiteral("00000000-0000-4000-8000-000000000006");
const QString kIphone = QStringLiteral("a0000000-0000-4000-8000-000000000001");  // Amina's
const QString kTablet = QStringLiteral("a0000000-0000-4000-8000-000000000002");  // Amina's
// Amina's laptop, 2,650,000 UGX, in the category David already likes most: his order leaves the
// ranking of his interests (which the home feed's test reads) as the demo data made it.
const QString kLaptop = QStringLiteral("a0000000-0000-4000-8000-000000000003");
const QString kSofa = QStringLiteral("a0000000-0000-4000-8000-000000000013");    // Esther's, reported by David

// Builds a page holding nothing but the report and block row. The two-argument arg() fills %1 and
// %2 in one pass, so a percent sign inside the first value is not taken for a placeholder. The
// target type is fixed to "product", so both ids must suit a listing: the product and its seller.
QByteArray rowQml(const QString &targetId, const QString &blockedId)
{
    return QStringLiteral("import QtQuick\nimport Kavri\nItem {\n  id: page\n  width: 400; height: 1000\n"
                          "  ReportBlockRow { width: 400; page: page; targetType: \"product\"; targetId: \"%1\"; blockedId: \"%2\" }\n}\n")
        .arg(targetId, blockedId)
        .toUtf8();
}

// Shows `qml` in place of what the harness showed before.
bool show(LocalAppFixture &f, const QByteArray &qml)
{
    // The old page goes first, so that looking up "reportButton" or "blockLabel" afterwards cannot
    // find an item of the page before. Deleting a null root does nothing.
    delete f.view.root();
    return f.view.loadText(qml) != nullptr;
}

// Waits up to ten seconds for a message bar, then compares its text exactly. The text is read
// before hide(), and the bar is hidden even on a mismatch: two steps in a row may expect the same
// words, as with two refused reports, and the second wait must not be met by the first message.
bool waitForMessage(LocalAppFixture &f, const QString &text)
{
    const bool shown = QTest::qWaitFor([&] { return f.context.messages()->shown(); }, 10000);
    const QString current = f.context.messages()->current().text;
    f.context.messages()->hide();
    // The caller's QVERIFY reports just "false", so the text that was really shown is logged here.
    if (!shown || current != text)
        qWarning() << "message shown:" << current << "expected:" << text;
    return shown && current == text;
}

// Sends the sheet as it opens ("Scam or fraud", no details).
bool reportWithDefaults(LocalAppFixture &f)
{
    if (!f.view.click(QStringLiteral("reportButton")))
        return false;
    if (!QTest::qWaitFor([&] { return f.view.find(QStringLiteral("sendReportButton")) != nullptr; }, 5000))
        return false;
    // The button can be found as soon as it exists, which may be before the sheet has come to
    // rest, so the view is given time before the click.
    f.view.settle(300);
    return f.view.click(QStringLiteral("sendReportButton"));
}

} // namespace

// Qt Test runs the private slots as separate tests. Each builds its own fixture and signs in
// again, so what passes from one to the next is the database and the global guestMode. The report
// and order rows are not deleted here, so the tests must also pass when rows of an earlier run are
// present.
class TestReportOrderE2e : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test, so a value left in the global flag by one does not reach the next.
    void init() { guestMode = false; }

    void davidReportsAListingTwice()
    {
        LocalAppFixture f;
        signIn(*f.client, QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"));
        // One filter serves three queries: whether the report existed before, what was stored, and
        // that the repeat added no second row.
        const QList<QPair<QString, QString>> mine{{"reporter_id", kDavid}, {"target_type", "product"}, {"target_id", kIphone}};
        // Another program may have reported it first; then the first report here is the duplicate.
        const bool reportedBefore = !rows(*f.client, "reports", "id", mine).empty();

        QVERIFY(show(f, rowQml(kIphone, kAmina)));
        QVERIFY(f.counter->waitIdle());
        // Empties the list of what loading the page sent, so the next take() holds the report's
        // requests alone.
        f.counter->take();
        QVERIFY(reportWithDefaults(f));
        QVERIFY(waitForMessage(f, reportedBefore ? QStringLiteral("You already reported this — our team is on it.")
                                                 : QStringLiteral("Report sent — thank you. Our team will review it.")));
        QVERIFY(f.counter->waitIdle());
        // The same single POST is expected in both cases: the duplicate is refused by the
        // backend's answer, with no read beforehand to look for it.
        QCOMPARE(f.counter->take(), QStringList{"POST reports"});
        // The columns are checked only for a row made just now; one that was there already may
        // carry another reason, details or status.
        if (!reportedBefore) {
            const Json stored = rows(*f.client, "reports", "reason,details,status", mine);
            QCOMPARE(stored.size(), size_t(1));
            QCOMPARE(stored[0]["reason"].get<QString>(), QStringLiteral("Scam or fraud"));
            // Details left empty are stored as null, not as an empty string.
            QVERIFY(stored[0]["details"].is_null());
            QCOMPARE(stored[0]["status"].get<QString>(), QStringLiteral("open"));
        }

        // Whichever way the first attempt went, a row exists by now, so this one must be refused
        // and the count must stay at one.
        QVERIFY(reportWithDefaults(f));
        QVERIFY(waitForMessage(f, QStringLiteral("You already reported this — our team is on it.")));
        QCOMPARE(rows(*f.client, "reports", "id", mine).size(), size_t(1));

        // David reported Esther's sofa in the demo data already.
        QVERIFY(show(f, rowQml(kSofa, kEsther)));
        QVERIFY(f.counter->waitIdle());
        QVERIFY(reportWithDefaults(f));
        QVERIFY(waitForMessage(f, QStringLiteral("You already reported this — our team is on it.")));
    }

    void davidBlocksAndUnblocksAmina()
    {
        LocalAppFixture f;
        signIn(*f.client, QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"));
        const QList<QPair<QString, QString>> pair{{"blocker_id", kDavid}, {"blocked_id", kAmina}};
        // The test has to start without a block. With one, the label would begin as "Unblock" and
        // the first click would remove the row instead of writing it.
        QVERIFY(rows(*f.client, "blocks", "blocked_id", pair).empty());
        // Drained after the query above, which uses the same client, so that the next take() shows
        // just what loading the row sends.
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        QVERIFY(show(f, rowQml(kIphone, kAmina)));
        QVERIFY(f.counter->waitIdle());
        // Loading sends a single read, narrowed to this one pair of users; David's id in it comes
        // from the signed-in session, as the QML passes only Amina's.
        QCOMPARE(f.counter->take(), QStringList{"GET blocks?select=blocked_id&blocker_id=eq." + kDavid + "&blocked_id=eq." + kAmina});
        QCOMPARE(f.view.textOf(QStringLiteral("blockLabel")), QStringLiteral("Block"));

        QVERIFY(f.view.click(QStringLiteral("blockButton")));
        QVERIFY(waitForMessage(f, QStringLiteral("Blocked — they can no longer message you.")));
        // Compared at once, without a wait: the label must already have changed when the message
        // is up.
        QCOMPARE(f.view.textOf(QStringLiteral("blockLabel")), QStringLiteral("Unblock"));
        QCOMPARE(rows(*f.client, "blocks", "blocked_id", pair).size(), size_t(1));

        // A row made now reads the stored block.
        QVERIFY(show(f, rowQml(kTablet, kAmina)));
        // This needs a wait, because the label turns to "Unblock" only when the read of the stored
        // block is answered. The listing is a different one of Amina's, which shows that the state
        // belongs to the seller and not to the product.
        QVERIFY(QTest::qWaitFor([&] { return f.view.textOf(QStringLiteral("blockLabel")) == QLatin1String("Unblock"); }, 5000));

        QVERIFY(f.view.click(QStringLiteral("blockButton")));
        QVERIFY(waitForMessage(f, QStringLiteral("Unblocked.")));
        QCOMPARE(f.view.textOf(QStringLiteral("blockLabel")), QStringLiteral("Block"));
        // Ends as it began, with no row for the pair, which the check at the start relies on in
        // the next run.
        QVERIFY(rows(*f.client, "blocks", "blocked_id", pair).empty());
    }

    void davidOrdersTwoLaptops()
    {
        LocalAppFixture f;
        signIn(*f.client, QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"));
        // A number of this run alone finds the row made here.
        const QString phone = QStringLiteral("+2567%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
        QVERIFY(show(f, QStringLiteral(
                                    "import QtQuick\nimport Kavri\nItem {\n  id: page\n  width: 400; height: 1000\n"
                                    "  CodOrderButton { width: 400; page: page; productId: \"%1\"; sellerId: \"%2\"; price: 2650000;"
                                    " currency: \"UGX\"; title: \"HP EliteBook 840 G7\" }\n}\n")
                                    .arg(kLaptop, kAmina)
                                    .toUtf8()));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        // Returns true once the sheet's button exists, so a failed click and a sheet that never
        // opens both fail the QVERIFY around it.
        const auto openSheet = [&f] {
            return f.view.click(QStringLiteral("orderNowButton"))
                && QTest::qWaitFor([&f] { return f.view.find(QStringLiteral("placeOrderButton")) != nullptr; }, 5000);
        };
        // Success here means that the sheet closed, not that an order was made: it closes for
        // refused input too. The message and the recorded requests tell the two apart.
        const auto place = [&f] {
            return f.view.click(QStringLiteral("placeOrderButton"))
                && QTest::qWaitFor([&f] { return f.view.find(QStringLiteral("orderPanel")) == nullptr; }, 5000);
        };

        // Without a phone number nothing is sent.
        QVERIFY(openSheet());
        f.view.settle(300);
        QVERIFY(f.view.type(QStringLiteral("orderAddressField"), QStringLiteral("Plot 9, Ntinda")));
        QVERIFY(place());
        // Opening the sheet reads the listing's current price.
        const QString read = QStringLiteral("GET products?select=price,currency&id=eq.") + kLaptop;
        QVERIFY(waitForMessage(f, QStringLiteral("Phone number and delivery address are required.")));
        QVERIFY(f.counter->waitIdle());
        // The price read is the sole request, so the missing phone number is caught in the program
        // before anything is posted.
        QCOMPARE(f.counter->take(), QStringList{read});

        QVERIFY(openSheet());
        f.view.settle(300);
        // Emptied before typing, so that the quantity is exactly 2 whatever the field held when
        // the sheet opened.
        f.view.find(QStringLiteral("orderQuantityField"))->setProperty("text", QString());
        QVERIFY(f.view.type(QStringLiteral("orderQuantityField"), QStringLiteral("2")));
        QVERIFY(f.view.type(QStringLiteral("orderPhoneField"), phone));
        QVERIFY(f.view.type(QStringLiteral("orderAddressField"), QStringLiteral("Plot 9, Ntinda")));
        QVERIFY(place());
        QVERIFY(waitForMessage(f, QStringLiteral("Order placed ✓ — the seller will confirm.")));
        // After the order the strip stands where the button was, so the same page offers no second
        // order.
        QVERIFY(f.view.find(QStringLiteral("orderPlacedStrip")));
        QVERIFY(!f.view.find(QStringLiteral("orderNowButton")));
        QVERIFY(f.counter->waitIdle());
        // The price is read again on this second opening rather than kept from the first.
        QCOMPARE(f.counter->take(), (QStringList{read, "POST product_orders"}));

        const Json orders = rows(*f.client, "product_orders",
                                 "id,product_id,seller_id,buyer_id,quantity,total,currency,location,note,status",
                                 {{"buyer_id", kDavid}, {"phone", phone}});
        QCOMPARE(orders.size(), size_t(1));
        // A reference into `orders`, which therefore has to stay alive until the notification
        // query below has used the id.
        const Json &order = orders[0];
        QCOMPARE(order["product_id"].get<QString>(), kLaptop);
        QCOMPARE(order["seller_id"].get<QString>(), kAmina);
        QCOMPARE(order["quantity"].get<int>(), 2);
        // Two laptops at 2,650,000 make 5,300,000, a whole number that a double holds exactly, so
        // comparing it is sound.
        QCOMPARE(order["total"].get<double>(), 5300000.0);
        QCOMPARE(order["currency"].get<QString>(), QStringLiteral("UGX"));
        QCOMPARE(order["location"].get<QString>(), QStringLiteral("Plot 9, Ntinda"));
        QVERIFY(order["note"].is_null());
        QCOMPARE(order["status"].get<QString>(), QStringLiteral("pending"));

        // The seller is told.
        test::LocalBackendClient amina;
        // Amina gets a client of her own, started before it signs in, so David's session in the
        // fixture stays as it is.
        runTask(amina.client->start());
        signIn(*amina.client, QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        // Filtered by the new order's id, so notifications of other orders do not count and
        // exactly one must be found.
        const Json told = rows(*amina.client, "notifications", "user_id,type,title,body,entity_type",
                               {{"entity_id", order["id"].get<QString>()}});
        QCOMPARE(told.size(), size_t(1));
        QCOMPARE(told[0]["user_id"].get<QString>(), kAmina);
        QCOMPARE(told[0]["type"].get<QString>(), QStringLiteral("order"));
        QCOMPARE(told[0]["title"].get<QString>(), QStringLiteral("New order"));
        QCOMPARE(told[0]["body"].get<QString>(), QStringLiteral("2 × HP EliteBook 840 G7 — cash on delivery"));
    }
};

// Generates the main() that runs the slots. The .moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestReportOrderE2e)
#include "tst_report_order_e2e.moc"
