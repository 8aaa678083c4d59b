// The analytics reads: what each one asks the backend, what it makes of the answer, and the value it
// falls back to when a request or a row fails.

#include "core/providers/backend_client_provider.h"
#include "features/analytics/providers/analytics_providers.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri;
using namespace kavri::analytics;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// Lets one data table and one test body cover all three providers. Top sellers and own metrics
// read the same table, seller_metrics; the platform figures come from analytics_metrics.
enum class Read { topSellers, platform, mine };

// A container over a fake backend, signed in as "user-1" unless told otherwise.
struct Reads
{
    explicit Reads(std::optional<QString> user = QStringLiteral("user-1"))
        : backend(std::move(user)), container({backendClientProvider.overrideWithValue(&backend.client())})
    {
    }

    // Declared before the container, which refers to its client, so that it is destroyed after it.
    FakeBackend backend;
    state::ProviderContainer container;
};

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, backend::dumpJson(body)};
}

// The id doubles as the name. The revenue is a Json value, so a row can carry a number, a null or,
// to make it unreadable, a text.
Json sellerRow(const char *id, Json revenue)
{
    return Json{{"seller_id", id}, {"seller_name", id}, {"total_revenue", std::move(revenue)}};
}

// These bodies have the shape of PostgREST errors, with code, message, details and hint; each is
// sent with a matching status in the failure table.
const Json kServerError{{"code", "XX000"}, {"message", "boom"}, {"details", nullptr}, {"hint", nullptr}};
// What PostgREST answers, with status 406, when a single object was asked for and no row matches.
// It belongs to the own-metrics read, which asks for one object.
const Json kNoRow{{"code", "PGRST116"},
                  {"message", "JSON object requested, multiple (or no) rows returned"},
                  {"details", "The result contains 0 rows"},
                  {"hint", nullptr}};
const Json kRefused{{"code", "42501"}, {"message", "permission denied for view analytics_metrics"},
                    {"details", nullptr}, {"hint", nullptr}};

} // namespace

// QTest carries the values of its data columns as meta types. The macro specialises a template of
// Qt's global namespace, so it stands outside the anonymous one.
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(kavri::backend::Json)

class TestAnalyticsProviders : public QObject
{
    Q_OBJECT
private slots:
    void requestsSent_data()
    {
        QTest::addColumn<Read>("read");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("accept");
        // The backend does the ranking and cuts it at ten; the platform read takes the latest row
        // in the same way, with a limit of one.
        QTest::newRow("top sellers") << Read::topSellers
                                     << "select=*&order=total_revenue.desc.nullslast&limit=10" << QByteArray();
        QTest::newRow("platform") << Read::platform << "select=*&order=last_updated.desc.nullslast&limit=1"
                                  << QByteArray();
        // The Accept header asks for a bare object in place of an array, so no row is an error
        // here and not an empty list.
        QTest::newRow("own metrics, one row") << Read::mine << "select=*&seller_id=eq.user-1"
                                              << QByteArray("application/vnd.pgrst.object+json");
    }
    void requestsSent()
    {
        QFETCH(Read, read);
        QFETCH(QString, query);
        QFETCH(QByteArray, accept);
        Reads r;
        // The answer has the shape that the read expects, an object for the own metrics and an
        // array for the others. Its content does not matter, since only the request is checked.
        r.backend.fake().respond(json(200, read == Read::mine ? Json(sellerRow("user-1", 1)) : Json::array()));
        switch (read) {
        case Read::topSellers: runTask(r.container.readFuture(topSellersProvider)); break;
        case Read::platform: runTask(r.container.readFuture(platformAnalyticsProvider)); break;
        case Read::mine: runTask(r.container.readFuture(myAnalyticsProvider)); break;
        }
        QCOMPARE(r.backend.fake().requestCount(), 1);
        const backend::HttpRequest &sent = r.backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(test::sentPath(sent),
                 FakeBackend::restTable(read == Read::platform ? "analytics_metrics" : "seller_metrics"));
        QCOMPARE(test::sentQuery(sent), query);
        // An empty expected value means that the header is not checked, not that it must be
        // missing.
        if (!accept.isEmpty())
            QCOMPARE(sent.header("Accept"), accept);
    }

    void answersRead()
    {
        Reads r;
        // Three kinds of revenue: a whole number, a fraction and a null. The null is read as 0.0
        // and does not fail the list, unlike the text in the failure table.
        r.backend.fake().respond(json(200, Json::array({sellerRow("a", 900), sellerRow("b", 500.5), sellerRow("c", nullptr)})));
        const QList<SellerMetrics> top = runTask(r.container.readFuture(topSellersProvider));
        QCOMPARE(top.size(), 3);
        // The backend's order is kept.
        QCOMPARE(top[0].sellerId(), QStringLiteral("a"));
        QCOMPARE(top[1].totalRevenue(), 500.5);
        QCOMPARE(top[2].totalRevenue(), 0.0);

        // Two rows although the request asks for one: the first is used, so 6 users and not 1.
        r.backend.fake().respond(json(200, Json::array({Json{{"total_users", 6}, {"total_revenue", 430000.0}},
                                                        Json{{"total_users", 1}}})));
        const AnalyticsMetrics platform = runTask(r.container.readFuture(platformAnalyticsProvider));
        QCOMPARE(platform.totalUsers(), 6);
        QCOMPARE(platform.totalRevenue(), 430000.0);

        // This row has no total_revenue at all, and the read still succeeds, so a row need not
        // hold every column.
        r.backend.fake().respond(json(200, Json{{"seller_id", "user-1"}, {"seller_name", "Ana"}, {"listings", 7}}));
        const SellerMetrics mine = runTask(r.container.readFuture(myAnalyticsProvider));
        QCOMPARE(mine.sellerName(), QStringLiteral("Ana"));
        QCOMPARE(mine.listings(), 7);
    }

    // No read fails: each failure of the request or of a row gives the read's neutral value.
    void failuresFallBack_data()
    {
        QTest::addColumn<Read>("read");
        QTest::addColumn<int>("status"); // 0: no answer at all
        QTest::addColumn<Json>("body");
        const auto add = [](const char *name, Read read, int status, Json body) {
            QTest::newRow(name) << read << status << std::move(body);
        };
        add("top sellers: server error", Read::topSellers, 500, kServerError);
        add("top sellers: no answer", Read::topSellers, 0, Json());
        // Seller a could be read, but the text "lots" in b's revenue makes the whole answer count
        // as failed. The expected result is an empty list, not a alone.
        add("top sellers: one bad row fails the list", Read::topSellers, 200,
             Json::array({sellerRow("a", 1), sellerRow("b", "lots")}));
        add("top sellers: not a list", Read::topSellers, 200, Json{{"seller_id", "a"}});
        add("platform: refused", Read::platform, 403, kRefused);
        add("platform: no answer", Read::platform, 0, Json());
        // A successful answer without rows. Platform asks for a list with limit=1, so this case
        // arrives as an empty array and not as the 406 that the own metrics get.
        add("platform: no row", Read::platform, 200, Json::array());
        // A number sent as text is not converted, even where it would parse.
        add("platform: total_users as text", Read::platform, 200, Json::array({Json{{"total_users", "6"}}}));
        add("platform: not a list", Read::platform, 200, Json{{"total_users", 6}});
        add("own metrics: no row", Read::mine, 406, kNoRow);
        add("own metrics: server error", Read::mine, 500, kServerError);
        add("own metrics: no answer", Read::mine, 0, Json());
        // A null name fails the row, while a null revenue counts as 0.
        add("own metrics: bad row", Read::mine, 200, Json{{"seller_id", "user-1"}, {"seller_name", nullptr}});
    }
    void failuresFallBack()
    {
        QFETCH(Read, read);
        QFETCH(int, status);
        QFETCH(Json, body);
        Reads r;
        // Status 0 marks the rows in which the request itself fails, so there is no status or body
        // to read.
        if (status == 0)
            r.backend.fake().failNext();
        else
            r.backend.fake().respond(json(status, body));
        // Each read has its own fallback: an empty list, the zero metrics or default seller
        // metrics. The whole value is compared, so nothing from a partly read row may show
        // through.
        switch (read) {
        case Read::topSellers:
            QCOMPARE(runTask(r.container.readFuture(topSellersProvider)), QList<SellerMetrics>());
            break;
        case Read::platform:
            QCOMPARE(runTask(r.container.readFuture(platformAnalyticsProvider)), AnalyticsMetrics::zero());
            break;
        case Read::mine:
            QCOMPARE(runTask(r.container.readFuture(myAnalyticsProvider)), SellerMetrics());
            break;
        }
        // Shows that the fallback came after asking the backend, and that a failed request is not
        // sent again.
        QCOMPARE(r.backend.fake().requestCount(), 1);
    }

    void signedOutOwnMetricsAreEmptyWithoutARequest()
    {
        // There is no user id to filter on, so the result is the same default value as after a
        // failure, given without asking.
        Reads r(std::nullopt);
        QCOMPARE(runTask(r.container.readFuture(myAnalyticsProvider)), SellerMetrics());
        QCOMPARE(r.backend.fake().requestCount(), 0);
    }

    // Kept for the run: a second read sends nothing; an invalidation reads again.
    void keptUntilInvalidated()
    {
        Reads r;
        // A handler answers every request, so the read after the invalidation gets its row too.
        r.backend.fake().setHandler([](const backend::HttpRequest &) { return json(200, sellerRow("user-1", 1)); });
        runTask(r.container.readFuture(myAnalyticsProvider));
        runTask(r.container.readFuture(myAnalyticsProvider));
        QCOMPARE(r.backend.fake().requestCount(), 1);
        // Only this call makes the next read go to the backend: the count stays at 1 over the
        // first two reads and is 2 after the third.
        r.container.invalidate(myAnalyticsProvider);
        runTask(r.container.readFuture(myAnalyticsProvider));
        QCOMPARE(r.backend.fake().requestCount(), 2);
    }
};

// Nothing here draws or takes input, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestAnalyticsProviders)
#include "tst_analytics_providers.moc"
