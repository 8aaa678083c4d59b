// The admin dashboard: how it writes the platform's figures and its top sellers, the two reads it
// sends (and again on a refresh), its placeholders while loading and its page of zeros when the
// backend gives nothing.

#include "features/admin/screens/admin_dashboard_screen_state.h"
#include "features/analytics/providers/analytics_providers.h"
#include "app/core/state/gate.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::test::jsonResponse;
using kavri::admin::AdminDashboardScreenState;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;

namespace {

const QString kView = QStringLiteral("features/admin/screens/AdminDashboardScreen.qml");
// Both reads are written out in full because the tests compare the recorded requests with them as
// whole strings, down to the order of the parameters. "analytics_metrics" sorts before
// "seller_metrics", so a sorted recording can be compared with the pair in this order.
const QString kMetricsRead = QStringLiteral("analytics_metrics?select=*&order=last_updated.desc.nullslast&limit=1");
const QString kSellersRead = QStringLiteral("seller_metrics?select=*&order=total_revenue.desc.nullslast&limit=10");

// Sales and revenue fall as n rises, which matches the revenue-descending order the seller read
// asks for: seller 1 has 9 sales and 9000.0, seller 10 has 0 of both. Without a photo the field is
// JSON null, not a missing key.
Json seller(int n, Json photo = nullptr)
{
    return Json{{"seller_id", "s-" + std::to_string(n)}, {"seller_name", "seller " + std::to_string(n)},
                {"seller_photo", std::move(photo)}, {"total_sales", 10 - n}, {"total_revenue", 1000.0 * (10 - n)},
                {"rating", 4.5}};
}

// Answers the two reads from what it holds, recording them as "<table>?<query>".
struct PlatformBackend
{
    // A list holding one row, as a table read with limit=1 answers. The figures all differ, so a
    // card bound to the wrong field shows a wrong number instead of passing by chance.
    Json metrics = Json::array({Json{{"total_users", 1234567}, {"active_users", 12}, {"total_listings", 14},
                                     {"total_services", 6}, {"total_properties", 5}, {"total_businesses", 3},
                                     {"total_revenue", 12.6}, {"total_ads_spend", 1000000.0},
                                     {"total_orders", 1}, {"total_bookings", 8}, {"average_rating", 4.25}}});
    Json sellers = Json::array({seller(1)});
    // With a status other than 200, the seller read answers with an error body in place of the
    // rows; the metrics read is not affected.
    int sellersStatus = 200;
    QStringList reads;

    // The handler keeps a pointer to this object and looks at its members at each request. A test
    // can therefore change metrics or sellers after install() and the next read gets the new
    // value, but the object must stay where it is.
    void install(AppFixture &f)
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) {
            const QString table = r.url.path().section(QLatin1Char('/'), -1);
            // Recorded before the answer is chosen, so a refused read counts as sent too.
            reads.append(table + QLatin1Char('?') + test::sentQuery(r));
            if (table == QLatin1String("analytics_metrics"))
                return jsonResponse(200, metrics);
            // Reached for any table other than analytics_metrics, so an unexpected read gets the
            // sellers' answer; it is noticed by its entry in reads, not by a failure here.
            return jsonResponse(sellersStatus, sellersStatus == 200 ? sellers : Json{{"message", "no"}, {"code", "42501"}});
        });
    }
    // Hands over the list and leaves it empty, so each call shows what was sent since the one
    // before.
    QStringList take() { return std::exchange(reads, {}); }
};

// Counts the item itself and its descendants in the visual tree. An invisible item ends the walk
// for its whole subtree, so a hidden divider adds nothing even though the object exists.
int visibleNamed(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return 0;
    int n = item->objectName() == name ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += visibleNamed(child, name);
    return n;
}

// Reads the texts of "<prefix>0Value" up to "<prefix><count-1>Value", so a whole group of cards is
// compared in one step and in its order.
QStringList valuesOf(test::ViewHarness &view, const QString &prefix, int count)
{
    QStringList values;
    for (int i = 0; i < count; ++i)
        values.append(view.textOf(prefix + QString::number(i) + QStringLiteral("Value")));
    return values;
}

} // namespace

class TestAdminDashboardScreen : public QObject
{
    Q_OBJECT
private slots:
    // The formatters are static and run while this table is being built, so labels() compares two
    // finished strings and needs no page and no backend.
    void labels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        using S = AdminDashboardScreenState;
        QTest::newRow("amount rounded") << S::money(12.6) << "$13";
        QTest::newRow("amount not grouped") << S::money(1000000) << "$1000000";
        QTest::newRow("amount 0") << S::money(0) << "$0";
        // 2.5 lies exactly between two whole amounts; rounding half to even would give "$2".
        QTest::newRow("half away from zero") << S::money(2.5) << "$3";
        QTest::newRow("rating 0 keeps its decimal") << S::oneDecimal(0) << "0.0";
        // 4.25 has an exact binary form, so this is a true half as well: it goes up to 4.3, where
        // half to even would give 4.2.
        QTest::newRow("rating rounded") << S::oneDecimal(4.25) << "4.3";
        QTest::newRow("initial upper-cased") << S::initial("amina") << "A";
        // The upper-casing has to work on Unicode characters; an ASCII-only conversion would leave
        // the é as it is.
        QTest::newRow("initial of an accented name") << S::initial(QStringLiteral("élise")) << QStringLiteral("É");
        QTest::newRow("no name, no initial") << S::initial("") << "";
    }
    void labels()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // Every figure in its card; the two reads, nothing more on a re-visit, both again on a refresh.
    void figuresShownAndReadsSent()
    {
        AppFixture f(QStringLiteral("admin-1"));
        PlatformBackend backend;
        backend.install(f);
        QVERIFY(f.view.load(kView));
        // The seller list appears after both answers are in: the page holds it back until the
        // figures arrive, and its card until the sellers do. Waiting for it makes the comparisons
        // below independent of which read ends first.
        QTRY_VERIFY(f.view.find("topSellers"));
        QCOMPARE(valuesOf(f.view, "metricCard", 4), QStringList({"1234567", "$13", "14", "1"}));
        QCOMPARE(f.view.textOf("metricCard0Sub"), QStringLiteral("12 active"));
        QCOMPARE(f.view.textOf("metricCard1Sub"), QStringLiteral("All time"));
        QCOMPARE(valuesOf(f.view, "growthCard", 3), QStringList({"6", "5", "3"}));
        // The last block does not follow the metrics row: it reads 98.5% here and also in
        // emptyPlatformShowsZeros, where the table is empty.
        QCOMPARE(valuesOf(f.view, "statBlock", 4), QStringList({"8", "$1000000", "4.3", "98.5%"}));
        QCOMPARE(f.view.textOf("sellerRow0Name"), QStringLiteral("seller 1"));
        // seller(1) gives 10 - 1 = 9 sales and 1000.0 * 9 = 9000 in revenue.
        QCOMPARE(f.view.textOf("sellerRow0Sales"), QStringLiteral("9 sales"));
        QCOMPARE(f.view.textOf("sellerRow0Revenue"), QStringLiteral("$9000"));
        QCOMPARE(f.view.textOf("sellerRow0Rating"), QStringLiteral("4.5"));
        // The first letter of "seller 1", upper-cased, stands in because this seller's photo is
        // null.
        QCOMPARE(f.view.textOf("sellerRow0Initial"), QStringLiteral("S"));
        // Leaves time for a surplus read to arrive before the recording is taken.
        f.view.settle(20);
        QStringList first = backend.take();
        // The two reads may leave in either order, so the recording is sorted before it is
        // compared.
        first.sort();
        QCOMPARE(first, QStringList({kMetricsRead, kSellersRead}));

        QVERIFY(f.view.load(kView));
        QTRY_VERIFY(f.view.find("topSellers"));
        // A read that must not happen gives nothing to wait for, so the test lets some time pass
        // and then looks.
        f.view.settle(50);
        QCOMPARE(backend.take(), QStringList());

        // Changed at the backend alone: the card can show 7 only if the refresh really reads the
        // metrics again.
        backend.metrics[0]["total_users"] = 7;
        QMetaObject::invokeMethod(f.view.find("dashboardPull"), "trigger");
        QTRY_COMPARE(f.view.textOf("metricCard0Value"), QStringLiteral("7"));
        f.view.settle(50);
        QStringList reads = backend.take();
        reads.sort();
        QCOMPARE(reads, QStringList({kMetricsRead, kSellersRead}));
    }

    // One row per seller in the list's order, a divider between two rows and none after the last.
    void sellerRowsAndDividers_data()
    {
        QTest::addColumn<int>("sellers");
        QTest::newRow("ten") << 10;
        QTest::newRow("one") << 1;
        QTest::newRow("none: an empty card") << 0;
    }
    void sellerRowsAndDividers()
    {
        QFETCH(int, sellers);
        AppFixture f(QStringLiteral("admin-1"), QSize(400, 1600));
        PlatformBackend backend;
        // Drops the default seller, so the rows come from the loop below alone, and 0 gives a true
        // empty list.
        backend.sellers = Json::array();
        for (int n = 1; n <= sellers; ++n)
            backend.sellers.push_back(seller(n, n == 2 ? Json("https://example.com/p.jpg") : Json()));
        backend.install(f);
        QVERIFY(f.view.load(kView));
        QTRY_VERIFY(f.view.find("topSellers"));
        f.view.settle(20);
        QQuickItem *list = f.view.find("topSellers");
        // Rows are named from 0 without gaps, so the first index that is not found is the number
        // of rows.
        int rows = 0;
        while (f.view.find(QStringLiteral("sellerRow%1").arg(rows)))
            ++rows;
        QCOMPARE(rows, sellers);
        // Ten sellers need 9 dividers. The lower bound of 0 is for the empty list, where sellers -
        // 1 would be -1.
        QCOMPARE(visibleNamed(list, "sellerDivider"), std::max(0, sellers - 1));
        // Row 1 is seller 2, the one given a photo above; with fewer than two sellers that row
        // does not exist.
        if (sellers > 1) {
            // A photo replaces the initial.
            QVERIFY(!f.view.find("sellerRow1Initial"));
            QCOMPARE(f.view.textOf("sellerRow0Initial"), QStringLiteral("S"));
        }
    }

    // An empty metrics table or a refused seller read: zeros, an empty seller card, no error.
    void emptyPlatformShowsZeros()
    {
        AppFixture f(QStringLiteral("user-5"));
        PlatformBackend backend;
        // An answer of 200 with no rows, while the seller read below is refused: the two ways of
        // getting no data are tried side by side.
        backend.metrics = Json::array();
        backend.sellersStatus = 403;
        backend.install(f);
        QVERIFY(f.view.load(kView));
        QTRY_VERIFY(f.view.find("topSellers"));
        QCOMPARE(valuesOf(f.view, "metricCard", 4), QStringList({"0", "$0", "0", "0"}));
        QCOMPARE(f.view.textOf("metricCard0Sub"), QStringLiteral("0 active"));
        QCOMPARE(valuesOf(f.view, "growthCard", 3), QStringList({"0", "0", "0"}));
        QCOMPARE(valuesOf(f.view, "statBlock", 4), QStringList({"0", "$0", "0.0", "98.5%"}));
        QVERIFY(!f.view.find("sellerRow0"));
        QVERIFY(!f.view.find("dashboardError"));
    }

    // The page shimmers until the figures arrive; the seller card shimmers until the sellers do.
    void placeholdersWhileLoading()
    {
        // A gate holds back what its provider returns until open() is called with the index of the
        // waiting call, here 0 for the first. Both gates are declared before the fixture because
        // the overrides refer to them and they must outlive it.
        test::Gate<analytics::AnalyticsMetrics> metrics;
        test::Gate<QList<analytics::SellerMetrics>> sellers;
        AppFixture f(QStringLiteral("admin-1"), QSize(400, 1200),
                     {analytics::platformAnalyticsProvider.overrideWith([&](state::Ref &) { return metrics.wait(); }),
                      analytics::topSellersProvider.overrideWith([&](state::Ref &) { return sellers.wait(); })});
        QVERIFY(f.view.load(kView));
        f.view.settle(20);
        QVERIFY(f.view.find("dashboardShimmer"));
        QVERIFY(!f.view.find("keyMetrics"));

        // Opens the figures alone, so the page changes from its shimmer to its cards while the
        // seller card is still waiting.
        metrics.open(0, analytics::AnalyticsMetrics::zero());
        QTRY_VERIFY(f.view.find("keyMetrics"));
        QVERIFY(!f.view.find("dashboardShimmer"));
        QVERIFY(f.view.find("sellersSkeleton"));
        QCOMPARE(f.view.find("sellersSkeleton")->height(), 250.0);
        QVERIFY(!f.view.find("topSellers"));

        // An empty list is an answer too: the skeleton gives way to the list, which then has no
        // rows.
        sellers.open(0, {});
        QTRY_VERIFY(f.view.find("topSellers"));
        QVERIFY(!f.view.find("sellersSkeleton"));
    }
};

// The page is built from Qt Quick items, so the test needs a GUI application object, which this
// macro creates.
QTEST_MAIN(TestAdminDashboardScreen)
#include "tst_admin_dashboard_screen.moc"
