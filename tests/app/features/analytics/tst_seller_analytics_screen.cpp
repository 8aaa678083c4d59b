// The seller analytics page: the texts it shows for the seller's figures, the requests of its first
// load, a re-visit and a refresh, what it shows when the reads fail, and the hide-revenue switch that
// outlives the program.

#include "core/providers/settings_providers.h"
#include "features/analytics/providers/analytics_providers.h"
#include "features/analytics/screens/seller_analytics_screen_state.h"
#include "features/sales/providers/my_sales_provider.h"
#include "app/core/state/gate.h"
#include "channel_names.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

using namespace kavri;
using kavri::analytics::SellerAnalyticsScreenState;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;
using kavri::test::runTask;

namespace {

const QString kView = QStringLiteral("features/analytics/screens/SellerAnalyticsScreen.qml");

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, backend::dumpJson(body)};
}

const Json kServerError{{"code", "XX000"}, {"message", "boom"}, {"details", nullptr}, {"hint", nullptr}};

// A backend with one seller's metrics row and two sold products, recording the reads as
// "<table>?<query>".
struct SellerBackend
{
    // There is no total_revenue here, so the revenue the page shows has to come from the sold
    // products. The other figures differ from one another, which exposes a card bound to the wrong
    // one.
    Json metrics{{"seller_id", "user-1"}, {"seller_name", "Ana"}, {"listings", 7}, {"reviews", 5},
                 {"rating", 4.4},         {"followers", 3},      {"total_sales", 2}};
    // The first product counts at its sold price of 260000; the second has none and counts at its
    // asking price of 170000. Together they give the 430000 expected below. Asking prices alone
    // would give 450000.
    Json sold = Json::array({Json{{"price", 280000}, {"sold_price", 260000}}, Json{{"price", 170000}, {"sold_price", nullptr}}});
    int metricsStatus = 200;
    int salesStatus = 200;
    QStringList reads;

    void install(AppFixture &f)
    {
        // The handler captures this, so the backend object must stay where it is for as long as
        // requests can arrive. It reads the fields at each request, so a test can change the rows
        // or the statuses after install.
        f.backend.fake().setHandler([this](const HttpRequest &r) {
            // Takes the last segment of the path, so a path ending in /products gives "products".
            const QString table = r.url.path().section(QLatin1Char('/'), -1);
            reads.append(table + QLatin1Char('?') + test::sentQuery(r));
            if (table == QLatin1String("seller_metrics"))
                return json(metricsStatus, metricsStatus == 200 ? metrics : kServerError);
            // Any table other than seller_metrics gets the sales answer. An unexpected read is
            // therefore not refused here but appears in the recorded list.
            return json(salesStatus, salesStatus == 200 ? sold : kServerError);
        });
    }
    // Hands over the recorded reads and empties the list, so each check covers just the requests
    // since the previous one.
    QStringList take() { return std::exchange(reads, {}); }
};

// Compared as whole strings, so the order of the query parameters matters as well as their values.
const QString kMetricsRead = QStringLiteral("seller_metrics?select=*&seller_id=eq.user-1");
const QString kSalesRead = QStringLiteral("products?select=price,sold_price&seller_id=eq.user-1&status=eq.sold");

// The members are filled by position in shown() below, so their order must match the order of the
// textOf calls there.
struct Shown
{
    QString revenue, itemsSold, listings, reviews, rating, followers;
};

Shown shown(test::ViewHarness &view)
{
    return {view.textOf("revenueCardValue"), view.textOf("itemsSoldCardValue"), view.textOf("listingsStatValue"),
            view.textOf("reviewsStatValue"),  view.textOf("ratingStatValue"),   view.textOf("followersStatValue")};
}

} // namespace

class TestSellerAnalyticsScreen : public QObject
{
    Q_OBJECT
private slots:
    // The labels are computed while the table is being built, by static functions that need no
    // page; labels() then merely compares two strings.
    void labels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        using S = SellerAnalyticsScreenState;
        QTest::newRow("revenue, default currency") << S::revenueLabel(false, "USD", 0) << "USD 0";
        QTest::newRow("revenue only labelled, rounded") << S::revenueLabel(false, "EUR", 1499.6) << "EUR 1500";
        QTest::newRow("revenue without grouping") << S::revenueLabel(false, "UGX", 1234567.4) << "UGX 1234567";
        // 2.5 must give 3. Rounding halves to the nearest even number would give 2.
        QTest::newRow("revenue half rounds up") << S::revenueLabel(false, "USD", 2.5) << "USD 3";
        QTest::newRow("revenue hidden") << S::revenueLabel(true, "USD", 430000) << "••••••";
        QTest::newRow("rating one decimal") << S::ratingLabel(4.26) << "4.3";
        QTest::newRow("rating whole") << S::ratingLabel(5) << "5.0";
        // A rating of 0 is shown as a dash and not as "0.0", which sets an unrated seller apart
        // from a low rating.
        QTest::newRow("rating 0") << S::ratingLabel(0) << "—";
        // The sample price is 50 times the position, with one decimal: 1 gives $50.0 and 3 gives
        // $150.0.
        QTest::newRow("sample 1") << S::samplePrice(1) << "$50.0";
        QTest::newRow("sample 3") << S::samplePrice(3) << "$150.0";
    }
    void labels()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The metrics first, then (once the cards are there) the sales; a re-visit reads nothing, a
    // refresh both again.
    void figuresShownAndReadsSent()
    {
        AppFixture f(QStringLiteral("user-1"));
        SellerBackend backend;
        backend.install(f);
        QVERIFY(f.view.load(kView));
        // The figures arrive asynchronously, so this waits for the revenue. Once it is there both
        // reads have been answered, and the remaining cards can be compared without waiting.
        QTRY_COMPARE(f.view.textOf("revenueCardValue"), QStringLiteral("USD 430000"));
        const Shown s = shown(f.view);
        QCOMPARE(s.itemsSold, QStringLiteral("2"));
        QCOMPARE(s.listings, QStringLiteral("7"));
        QCOMPARE(s.reviews, QStringLiteral("5"));
        QCOMPARE(s.rating, QStringLiteral("4.4"));
        QCOMPARE(s.followers, QStringLiteral("3"));
        QCOMPARE(f.view.find("revenueCardIcon")->property("text").toString(), QStringLiteral("trending_up"));
        // The list is ordered, so this also checks that the metrics were requested before the
        // sales.
        QCOMPARE(backend.take(), QStringList({kMetricsRead, kSalesRead}));

        // The sample cards: three products, four activities, the same for every seller.
        QVERIFY(f.view.find("topProductsCard"));
        QVERIFY(f.view.find("recentActivityCard"));

        // The currency only labels the amount.
        runTask(f.container.read(regionPrefsProvider.notifier).setCurrency(QStringLiteral("EUR")));
        // The number stays 430000 and only the code in front changes: nothing is converted. The
        // reads are not taken here, so the empty list expected further down also covers the
        // currency change.
        QTRY_COMPARE(f.view.textOf("revenueCardValue"), QStringLiteral("EUR 430000"));

        QVERIFY(f.view.load(kView));
        QTRY_COMPARE(f.view.textOf("itemsSoldCardValue"), QStringLiteral("2"));
        // Gives a late request time to arrive; without the pause the empty list below could pass
        // too early.
        f.view.settle(50);
        QCOMPARE(backend.take(), QStringList());

        // The total becomes 430000 + 999.6 = 430999.6, shown as 431000. The metrics row still says
        // total_sales 2, so the 3 expected below shows that the items sold are counted from the
        // sold products.
        backend.sold.push_back(Json{{"price", 1000}, {"sold_price", 999.6}});
        backend.metrics["listings"] = 8;
        QMetaObject::invokeMethod(f.view.find("analyticsPull"), "trigger");
        QTRY_COMPARE(f.view.textOf("itemsSoldCardValue"), QStringLiteral("3"));
        QTRY_COMPARE(f.view.textOf("listingsStatValue"), QStringLiteral("8"));
        QCOMPARE(f.view.textOf("revenueCardValue"), QStringLiteral("EUR 431000"));
        QCOMPARE(backend.take().size(), 2);
    }

    // The shimmer until the metrics arrive; the sales are read only then, by the cards that show them.
    void shimmerUntilTheMetricsArrive()
    {
        // Declared before the fixture because the override captures it by reference, and so it
        // outlives the container that waits on it.
        test::Gate<analytics::SellerMetrics> gate;
        AppFixture f(QStringLiteral("user-1"), QSize(400, 800),
                     {analytics::myAnalyticsProvider.overrideWith([&gate](state::Ref &) { return gate.wait(); })});
        SellerBackend backend;
        backend.install(f);
        QVERIFY(f.view.load(kView));
        f.view.settle(50);
        QVERIFY(f.view.find("analyticsShimmer"));
        QVERIFY(!f.view.find("statsGrid"));
        // The override replaces the metrics read, so any request seen here would be a sales read
        // sent too early.
        QCOMPARE(backend.take(), QStringList());

        // The metrics let through are all empty, yet the page then shows 2 items sold, a figure
        // that comes from the sales read.
        gate.open(0, analytics::SellerMetrics());
        QTRY_COMPARE(f.view.textOf("itemsSoldCardValue"), QStringLiteral("2"));
        QVERIFY(!f.view.find("analyticsShimmer"));
        QCOMPARE(backend.take(), QStringList({kSalesRead}));
    }

    // Every read that fails gives a page of zeros, never an error; so does an amount that is not a
    // number. Signed out, nothing is read at all.
    void failuresShowZeros_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("metricsStatus");
        QTest::addColumn<int>("salesStatus");
        QTest::addColumn<bool>("badAmount");
        QTest::addColumn<int>("reads");
        // The last column is the number of requests expected in all. Signed out, the statuses play
        // no part because nothing is sent.
        QTest::newRow("signed out") << false << 200 << 200 << false << 0;
        // One metrics read and two sales reads make the 3.
        QTest::newRow("both refused") << true << 500 << 500 << false << 3; // the sales read is retried
        // One read of each table: an answer that arrives with status 200 but holds an unusable
        // amount is not requested again.
        QTest::newRow("amount not a number") << true << 500 << 200 << true << 2;
    }
    void failuresShowZeros()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, metricsStatus);
        QFETCH(int, salesStatus);
        QFETCH(bool, badAmount);
        QFETCH(int, reads);
        AppFixture f(signedIn ? std::optional<QString>(QStringLiteral("user-1")) : std::nullopt);
        SellerBackend backend;
        backend.metricsStatus = metricsStatus;
        backend.salesStatus = salesStatus;
        if (badAmount)
            backend.sold = Json::array({Json{{"price", 100}, {"sold_price", "80"}}});
        backend.install(f);
        QVERIFY(f.view.load(kView));
        // The grid of figures must appear even when both reads fail, so a failure may not leave
        // the page on the shimmer.
        QTRY_VERIFY(f.view.find("statsGrid"));
        f.view.settle(50);
        const Shown s = shown(f.view);
        // In the bad amount case the product has a valid price of 100 but a sold price given as
        // text. The page shows 0, so it does not fall back to the asking price.
        QCOMPARE(s.revenue, QStringLiteral("USD 0"));
        QCOMPARE(s.itemsSold, QStringLiteral("0"));
        QCOMPARE(s.listings, QStringLiteral("0"));
        QCOMPARE(s.reviews, QStringLiteral("0"));
        QCOMPARE(s.rating, QStringLiteral("—"));
        QCOMPARE(s.followers, QStringLiteral("0"));
        QVERIFY(!f.view.find("analyticsError"));
        QCOMPARE(backend.take().size(), reads);
    }

    // The switch masks only the revenue, flips the button, and is stored: a program started later on
    // the same settings opens the page masked.
    void hiddenRevenueKeptAcrossRuns()
    {
        AppFixture f(QStringLiteral("user-1"));
        SellerBackend backend;
        backend.install(f);
        QVERIFY(f.view.load(kView));
        QTRY_COMPARE(f.view.textOf("revenueCardValue"), QStringLiteral("USD 430000"));
        QCOMPARE(f.view.find("hideRevenueButton")->property("text").toString(), QStringLiteral("visibility"));
        // The tooltip is read from the state object in the loaded page, not from a visible text
        // item. The pointer belongs to that page and is valid only while it stays loaded.
        auto *state = f.view.root()->findChild<SellerAnalyticsScreenState *>();
        QCOMPARE(state->toggleTooltip(), QStringLiteral("Hide revenue"));

        QVERIFY(f.view.click("hideRevenueButton"));
        // Compared without waiting: the mask follows the click at once, while the write to the
        // store is awaited separately below.
        QCOMPARE(f.view.textOf("revenueCardValue"), QStringLiteral("••••••"));
        QCOMPARE(f.view.find("revenueCardIcon")->property("text").toString(), QStringLiteral("visibility_off"));
        QCOMPARE(f.view.find("hideRevenueButton")->property("text").toString(), QStringLiteral("visibility_off"));
        QCOMPARE(state->toggleTooltip(), QStringLiteral("Show revenue"));
        QCOMPARE(f.view.textOf("itemsSoldCardValue"), QStringLiteral("2"));
        QTRY_COMPARE(f.platform.preferences().value("hide_revenue"), QVariant(true));

        // A later run: its own store opened on the same settings, its own container.
        auto store = runTask(platform::PreferencesStore::open(&f.registry));
        state::ProviderContainer later({sharedPreferencesProvider.overrideWithValue(store),
                                        backendClientProvider.overrideWithValue(&f.backend.client())});
        router::AppRouter laterRouter(f.backend.client());
        ui::AppContext laterContext(later, laterRouter);
        test::ViewHarness laterView;
        // The context has to be installed on the engine before the page is loaded, since the page
        // looks up its providers through it.
        ui::AppContext::install(laterView.engine(), &laterContext);
        QVERIFY(laterView.load(kView));
        // Waits for a figure that is never masked, so that the sales have arrived by the time the
        // dots are checked.
        QTRY_COMPARE(laterView.textOf("itemsSoldCardValue"), QStringLiteral("2"));
        QCOMPARE(laterView.textOf("revenueCardValue"), QStringLiteral("••••••"));
        QCOMPARE(laterView.find("hideRevenueButton")->property("text").toString(), QStringLiteral("visibility_off"));

        // And back.
        QVERIFY(f.view.click("hideRevenueButton"));
        QCOMPARE(f.view.textOf("revenueCardValue"), QStringLiteral("USD 430000"));
        // Switching back is a write too: the stored value must turn from true to false.
        QTRY_COMPARE(f.platform.preferences().value("hide_revenue"), QVariant(false));
    }

    // A store that refuses the write: the page still follows the switch for this run, and the
    // failure ends in the log, not the program.
    void refusedWriteKeepsTheSwitchForThisRun()
    {
        AppFixture f(QStringLiteral("user-1"));
        SellerBackend backend;
        backend.install(f);
        // Set up before the click, so that the write caused by the switch is the call that fails.
        // The code and text given here come back in the log line expected below.
        f.platform.failCalls(kavri::channels::SharedPreferences, QStringLiteral("setBool"), QStringLiteral("error"),
                             QStringLiteral("disk full"));
        QVERIFY(f.view.load(kView));
        QTRY_COMPARE(f.view.textOf("revenueCardValue"), QStringLiteral("USD 430000"));
        // Must be registered before the click that causes the warning. QTest also fails the test
        // if the message never comes, so this checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unhandled failure: error: disk full"));
        QVERIFY(f.view.click("hideRevenueButton"));
        // Lets the refused write finish, so the next check shows that the failure does not switch
        // the mask back.
        f.view.settle(50);
        QCOMPARE(f.view.textOf("revenueCardValue"), QStringLiteral("••••••"));
        QVERIFY(!f.platform.preferences().contains("hide_revenue"));
        // A missing value alone would also fit a page that never used the store, so the channel
        // must have seen calls.
        QVERIFY(!f.platform.callsOn(kavri::channels::SharedPreferences).isEmpty());
    }
};

// A Qt Quick page needs a GUI application, so the GUI-less main used for plain records would not
// do here.
QTEST_MAIN(TestSellerAnalyticsScreen)
#include "tst_seller_analytics_screen.moc"
