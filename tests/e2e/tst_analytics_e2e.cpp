// Seller analytics against the local backend: a demo seller's revenue summed from the prices her
// products sold for, her counters, the two reads the page sends, and the hidden revenue still hidden
// when the program is started again on the same settings.

#include "features/auth/providers/auth_providers.h"
#include "core/providers/settings_providers.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// The demo seller's fixed id, needed for the expected request lines and for the queries that
// compute her figures.
const QString AminaId = QStringLiteral("00000000-0000-4000-8000-000000000002");
const QString AminaEmail = QStringLiteral("amina@kavri.local");
const QString AminaPassword = QStringLiteral("amina-demo-2026");

// A failed QVERIFY leaves only this helper, not the test; the first run therefore waits for the
// user id right after the call.
void signIn(state::ProviderContainer &container)
{
    QVERIFY(runTask(container.read(authProvider.notifier).signInWithPassword(AminaEmail, AminaPassword)));
}

QString revenueShown(test::ViewHarness &view)
{
    return view.textOf(QStringLiteral("revenueCardValue"));
}

} // namespace

// One test in two runs. The first works out the seller's figures from the backend, compares the
// page with them and hides the revenue. The second starts a new program on the saved preferences
// and expects the revenue to be hidden from the start.
class TestAnalyticsE2e : public QObject
{
    Q_OBJECT
private slots:
    void init() { guestMode = false; }

    void sellerSeesHerFiguresAndTheHiddenRevenueStaysHidden()
    {
        // Declared outside the block below, because it carries the preferences from the first run,
        // which ends with that block, into the second.
        QVariantMap settingsOnDisk;
        {
            LocalAppFixture f;
            signIn(f.container);
            QTRY_COMPARE(f.currentUserId(), AminaId);

            // What the backend itself says she sold, from the product rows and from its metrics view.
            backend::QueryBuilder soldQuery = f.client->from(QStringLiteral("products"));
            soldQuery.select(QStringLiteral("price,sold_price")).eq(QStringLiteral("seller_id"), AminaId)
                .eq(QStringLiteral("status"), "sold");
            const Json sold = runTask(soldQuery.execute());
            double soldFor = 0;
            bool anyBelowPrice = false;
            for (const Json &row : sold) {
                const double price = row.at("price").get<double>();
                // A row without a sold_price counts at its listed price: listed at 100 and sold
                // for 80 adds 80, listed at 100 with null adds 100.
                const double amount = row.at("sold_price").is_null() ? price : row.at("sold_price").get<double>();
                anyBelowPrice = anyBelowPrice || amount < price;
                soldFor += amount;
            }
            // The demo seller sold at least two items, below their listed prices.
            QVERIFY(sold.size() >= 2);
            // Without an item sold below its price, a page that wrongly summed the listed prices
            // would show the same total and pass.
            QVERIFY(anyBelowPrice);
            backend::QueryBuilder metricsQuery = f.client->from(QStringLiteral("seller_metrics"));
            metricsQuery.select().eq(QStringLiteral("seller_id"), AminaId);
            const Json metrics = runTask(metricsQuery.single());
            // Two independent sources must agree before the page is judged. QCOMPARE allows
            // doubles a tiny relative difference, so the order of adding doesn't matter.
            QCOMPARE(metrics.at("total_revenue").get<double>(), soldFor);
            QVERIFY(f.counter->waitIdle());
            f.counter->take();

            f.router.go(QStringLiteral("/analytics"));
            QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
            QTRY_VERIFY(f.view.find(QStringLiteral("sellerAnalyticsScreen")));
            QTRY_VERIFY(f.view.find(QStringLiteral("statsGrid")));
            QVERIFY(f.counter->waitIdle());
            // Not sorted, so the metrics have to be asked for before the sold products.
            QCOMPARE(f.counter->take(),
                     QStringList({"GET seller_metrics?select=*&seller_id=eq." + AminaId,
                                  "GET products?select=price,sold_price&seller_id=eq." + AminaId + "&status=eq.sold"}));

            // Rounded to a whole amount and printed without group separators: 1234.5 is expected
            // as "USD 1235".
            QCOMPARE(revenueShown(f.view), QStringLiteral("USD ") + QString::number(qint64(std::llround(soldFor))));
            QCOMPARE(f.view.textOf(QStringLiteral("itemsSoldCardValue")), QString::number(sold.size()));
            QCOMPARE(f.view.textOf(QStringLiteral("listingsStatValue")),
                     QString::number(metrics.at("listings").get<qint64>()));
            QCOMPARE(f.view.textOf(QStringLiteral("reviewsStatValue")),
                     QString::number(metrics.at("reviews").get<qint64>()));
            QCOMPARE(f.view.textOf(QStringLiteral("followersStatValue")),
                     QString::number(metrics.at("followers").get<qint64>()));
            // One decimal, so 4.666 is expected as 4.7.
            QCOMPARE(f.view.textOf(QStringLiteral("ratingStatValue")),
                     QString::number(metrics.at("rating").get<double>(), 'f', 1));

            // Another currency labels the same amount.
            runTask(f.container.read(regionPrefsProvider.notifier).setCurrency(QStringLiteral("EUR")));
            QTRY_VERIFY(revenueShown(f.view).startsWith(QStringLiteral("EUR ")));
            // Cuts off "EUR ", three letters and a space. The amount stays as it was: only the
            // label changes, nothing is converted.
            QCOMPARE(revenueShown(f.view).mid(4), QString::number(qint64(std::llround(soldFor))));

            QVERIFY(f.view.click(QStringLiteral("hideRevenueButton")));
            QCOMPARE(revenueShown(f.view), QStringLiteral("••••••"));
            // The text changes at once but the setting may be saved a little later. It has to be
            // there before the preferences are copied below.
            QTRY_COMPARE(f.platform.preferences().value(QStringLiteral("hide_revenue")), QVariant(true));

            // The figures are kept: nothing more was read.
            QVERIFY(f.counter->waitIdle());
            // Covers both steps above: neither the change of currency nor the hiding may load the
            // figures again.
            QCOMPARE(f.counter->take(), QStringList());
            settingsOnDisk = f.platform.preferences();
        }

        // The program started again on the same settings, signed in again.
        LocalAppFixture next;
        // The fixture was built before it got these preferences. The ProgramParts made next has
        // its own container, router and view on the same registry and client, so it starts with
        // the hidden setting already in place.
        next.platform.preferences() = settingsOnDisk;
        test::ProgramParts program(next.registry, *next.client, QSize(400, 1000), {});
        // Signs in on the new program's container, not the fixture's; the page below reads from
        // that one.
        signIn(program.container);
        program.router.go(QStringLiteral("/analytics"));
        QVERIFY(program.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(program.view.find(QStringLiteral("statsGrid")));
        QCOMPARE(revenueShown(program.view), QStringLiteral("••••••"));
        // A sold count other than 0 shows that the figures did arrive, so the dots above come from
        // the saved setting and not from a page without data.
        QTRY_VERIFY(program.view.textOf(QStringLiteral("itemsSoldCardValue")) != QStringLiteral("0"));
        QCOMPARE(program.view.find(QStringLiteral("hideRevenueButton"))->property("text").toString(),
                 QStringLiteral("visibility_off"));
    }
};

QTEST_MAIN(TestAnalyticsE2e)
#include "tst_analytics_e2e.moc"
