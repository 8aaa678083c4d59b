// The seller's sales summary: the amounts summed from the sold rows, the request and its retry without
// sold_price, and the values it gives when reads fail or an amount is not a number.

#include "core/providers/backend_client_provider.h"
#include "data/models/row_reader.h"
#include "features/sales/providers/my_sales_provider.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::sales::mySalesProvider;
using kavri::sales::SalesSummary;
using kavri::test::FakeBackend;
using kavri::test::runTask;

Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {

// The container's override holds a pointer to the backend's client, so the order of the two
// members matters: backend is built first and destroyed last, and the client outlives the
// container that points to it.
struct Reads
{
    // The default user's id comes back in the expected queries as seller_id=eq.seller-1. Passing
    // std::nullopt gives a session with no user.
    explicit Reads(std::optional<QString> user = QStringLiteral("seller-1"))
        : backend(std::move(user)), container({backendClientProvider.overrideWithValue(&backend.client())})
    {
    }

    FakeBackend backend;
    state::ProviderContainer container;
};

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, backend::dumpJson(body)};
}

// The error body for a products table that lacks the sold_price column. It is sent with status 400
// to bring about the retry, and with 500 in the row where both reads fail.
const Json kNoColumn{{"code", "42703"}, {"message", "column products.sold_price does not exist"},
                     {"details", nullptr}, {"hint", nullptr}};

} // namespace

class TestMySalesProvider : public QObject
{
    Q_OBJECT
private slots:
    void amountsSummed_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("revenue");
        // 80 + 100 + 0 = 180. The first row has a sold price, the second has null there and falls
        // back to its price, and the third has neither. The third adds nothing to the revenue but
        // still counts as a sale.
        QTest::newRow("sold price, else price, else 0")
            << QByteArray(R"([{"price":100,"sold_price":80},{"price":100,"sold_price":null},{"price":null}])")
            << qint64(3) << 180.0;
        QTest::newRow("no rows") << QByteArray("[]") << qint64(0) << 0.0;
        // 10.25 + 0.5 + 170000 = 170010.75. The middle row has no price key at all, which does no
        // harm as long as sold_price is there. The last one shows that the sold price wins over a
        // higher price.
        QTest::newRow("fractional and whole amounts")
            << QByteArray(R"([{"price":10.25,"sold_price":null},{"sold_price":0.5},{"price":260000.00,"sold_price":170000.00}])")
            << qint64(3) << 170010.75;
        // Only a missing or null sold price falls back. If 0 were taken as missing, this row would
        // give 100.
        QTest::newRow("sold price 0 is a price") << QByteArray(R"([{"price":100,"sold_price":0}])") << qint64(1) << 0.0;
    }
    void amountsSummed()
    {
        QFETCH(QByteArray, rows);
        QFETCH(qint64, count);
        QFETCH(double, revenue);
        Reads r;
        // The rows go out as raw bytes, so amounts reach the reader spelled as in the table, for
        // instance 260000.00 rather than a number already normalised by a Json value.
        r.backend.fake().respond(HttpResponse{200, {}, rows});
        const SalesSummary summary = runTask(r.container.readFuture(mySalesProvider));
        QCOMPARE(summary.count, count);
        QCOMPARE(summary.revenue, revenue);
        // One request even where sold_price is null or absent in some rows: the retry depends on
        // the read failing, not on what the rows hold.
        QCOMPARE(r.backend.fake().requestCount(), 1);
        const backend::HttpRequest &sent = r.backend.fake().lastRequest();
        QCOMPARE(test::sentPath(sent), FakeBackend::restTable("products"));
        QCOMPARE(test::sentQuery(sent), QStringLiteral("select=price,sold_price&seller_id=eq.seller-1&status=eq.sold"));
    }

    // Any failure of the first read sends it once more asking for the price alone; a failed retry gives
    // (0, 0.0). Neither is an error.
    void failedReadRetriedWithThePriceAlone_data()
    {
        // 0 is no HTTP status, so it can stand for a request that fails without any response.
        QTest::addColumn<int>("firstStatus"); // 0: no answer
        QTest::addColumn<QByteArray>("firstBody");
        QTest::addColumn<int>("retryStatus");
        QTest::addColumn<QByteArray>("retryBody");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("revenue");
        const QByteArray prices = R"([{"price":100},{"price":250.5}])";
        const QByteArray noColumn = backend::dumpJson(kNoColumn);
        // 100 + 250.5 = 350.5, summed from price alone since the retry's rows carry no sold_price.
        QTest::newRow("no sold_price column") << 400 << noColumn << 200 << prices << qint64(2) << 350.5;
        QTest::newRow("no answer, then prices") << 0 << QByteArray() << 200 << prices << qint64(2) << 350.5;
        // Status 200 does not make the read a success: a body that cannot be parsed as JSON is
        // retried like a refused request.
        QTest::newRow("not JSON, then prices") << 200 << QByteArray("<html>") << 200 << prices << qint64(2) << 350.5;
        QTest::newRow("both fail") << 500 << noColumn << 500 << noColumn << qint64(0) << 0.0;
        QTest::newRow("retry has no answer") << 400 << noColumn << 0 << QByteArray() << qint64(0) << 0.0;
    }
    void failedReadRetriedWithThePriceAlone()
    {
        QFETCH(int, firstStatus);
        QFETCH(QByteArray, firstBody);
        QFETCH(int, retryStatus);
        QFETCH(QByteArray, retryBody);
        QFETCH(qint64, count);
        QFETCH(double, revenue);
        Reads r;
        // The outcomes are queued in the order in which the requests will use them, so both must
        // be set before the provider is read.
        for (const auto &[status, body] : {std::pair{firstStatus, firstBody}, std::pair{retryStatus, retryBody}}) {
            if (status == 0)
                r.backend.fake().failNext();
            else
                r.backend.fake().respond(HttpResponse{status, {{"Content-Type", "application/json"}}, body});
        }
        const SalesSummary summary = runTask(r.container.readFuture(mySalesProvider));
        // The inner parentheses keep the comma of the braced initialiser from splitting the
        // macro's arguments.
        QCOMPARE(summary, (SalesSummary{count, revenue}));
        const auto &sent = r.backend.fake().requests();
        // Exactly two, also when the retry fails: there is no third attempt.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(test::sentQuery(sent[1]), QStringLiteral("select=price&seller_id=eq.seller-1&status=eq.sold"));
    }

    // An amount that is not a number makes the value an error, from either read.
    void amountOfAnotherKindIsAnError_data()
    {
        // When true, the first read is answered with the missing column error, so the rows under
        // test become the answer to the retry.
        QTest::addColumn<bool>("retried");
        QTest::addColumn<QByteArray>("rows");
        // The quoted 80 is neither converted to a number nor skipped in favour of the valid price
        // of 100.
        QTest::newRow("sold price as text") << false << QByteArray(R"([{"price":100,"sold_price":"80"}])");
        QTest::newRow("price as a flag") << false << QByteArray(R"([{"price":true,"sold_price":null}])");
        // This body is valid JSON, unlike the <html> one above, so it counts as an answered read
        // with a bad row and gives an error instead of a retry.
        QTest::newRow("row not an object") << false << QByteArray(R"([5])");
        QTest::newRow("price as text in the retry") << true << QByteArray(R"([{"price":"100"}])");
    }
    void amountOfAnotherKindIsAnError()
    {
        QFETCH(bool, retried);
        QFETCH(QByteArray, rows);
        Reads r;
        if (retried)
            r.backend.fake().respond(json(400, kNoColumn));
        r.backend.fake().respond(HttpResponse{200, {}, rows});
        // The error has to show in both places: thrown to whoever awaits the future, and held in
        // the provider's value for whoever reads it afterwards.
        QVERIFY_THROWS_EXCEPTION(data::RecordFormatError, runTask(r.container.readFuture(mySalesProvider)));
        QVERIFY(r.container.read(mySalesProvider).hasError());
        // A bad amount in the first answer does not set off the retry, so the count stays at 1
        // unless the first read itself was refused.
        QCOMPARE(r.backend.fake().requestCount(), retried ? 2 : 1);
    }

    void signedOutIsZeroWithoutARequest()
    {
        Reads r(std::nullopt);
        // A default SalesSummary must equal the signed-out result, so its fields have to start at
        // zero.
        QCOMPARE(runTask(r.container.readFuture(mySalesProvider)), SalesSummary{});
        QCOMPARE(r.backend.fake().requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMySalesProvider)
#include "tst_my_sales_provider.moc"
