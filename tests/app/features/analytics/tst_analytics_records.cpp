// The two metrics records: every field read, the defaults of absent and null keys, and the values that
// fail a row.

#include "features/analytics/models/analytics_metrics.h"
#include "features/analytics/models/seller_metrics.h"
#include "support/record_sources.h"

#include <QTest>

using namespace kavri::analytics;
using kavri::backend::Json;
using kavri::test::readRecord;
using kavri::test::readRecordText;
using kavri::test::RowSource;
using kavri::test::withKey;
using kavri::test::withoutKey;

namespace {

// A complete, valid row that the failing cases below alter one key at a time. The counts 7, 2, 5
// and 3 all differ, so a getter wired to the wrong key would show up as a wrong number.
Json sellerRow()
{
    return Json{{"seller_id", "u1"},          {"seller_name", "Amina Nakato"},
                {"seller_photo", "https://x/a.jpg"}, {"listings", 7},
                {"total_sales", 2},           {"total_revenue", 430000.5},
                {"rating", 4.4},              {"reviews", 5},
                {"followers", 3},             {"joined_at", "2025-06-01T08:00:00Z"}};
}

Json platformRow()
{
    // The eight counts are all different, for the same reason as in the seller row. Revenue is
    // written without a fraction although it is read as a real, and the date carries an offset, so
    // reading it must also convert the time zone.
    return Json{{"total_users", 6},        {"active_users", 4},      {"total_listings", 20},
                {"total_services", 5},     {"total_properties", 3},  {"total_businesses", 2},
                {"total_revenue", 430000}, {"total_ads_spend", 201.5}, {"total_orders", 9},
                {"total_bookings", 8},     {"average_rating", 4.5},  {"last_updated", "2026-12-17T10:00:00+02:00"}};
}

} // namespace

class TestAnalyticsRecords : public QObject
{
    Q_OBJECT
private slots:
    void sellerMetricsReadEveryField_data() { kavri::test::addSourceRows(); }
    void sellerMetricsReadEveryField()
    {
        QFETCH(int, source);
        // The data table holds the source as a plain int, so it is cast back to RowSource here.
        // The expected values below do not depend on the source: the same row has to read alike
        // through each one.
        const SellerMetrics m = readRecord<SellerMetrics>(RowSource(source), sellerRow());
        QCOMPARE(m.sellerId(), QStringLiteral("u1"));
        QCOMPARE(m.sellerName(), QStringLiteral("Amina Nakato"));
        QCOMPARE(m.sellerPhoto(), std::optional<QString>(QStringLiteral("https://x/a.jpg")));
        QCOMPARE(m.listings(), 7);
        QCOMPARE(m.totalSales(), 2);
        QCOMPARE(m.totalRevenue(), 430000.5);
        QCOMPARE(m.rating(), 4.4);
        QCOMPARE(m.reviews(), 5);
        QCOMPARE(m.followers(), 3);
        // The trailing Z in the row means UTC, so the expected time is built in UTC as well and
        // does not depend on the time zone of the machine running the test.
        QCOMPARE(m.joinedAt(), QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC));
        // Whole numbers in the real fields read as reals.
        const SellerMetrics whole = readRecordText<SellerMetrics>(
            RowSource(source), R"({"seller_id":"u1","seller_name":"A","total_revenue":12,"rating":4})");
        // The JSON text has the bare literal 12, with no decimal point, and it still has to come
        // out as 12.0. The reverse does not hold: 7.0 for a count is among the failing rows below.
        QCOMPARE(whole.totalRevenue(), 12.0);
        QCOMPARE(whole.rating(), 4.0);
    }

    // Only the id and name are required; everything else absent or null gives the empty value.
    void sellerMetricsDefaults_data() { kavri::test::addSourceRows(); }
    void sellerMetricsDefaults()
    {
        QFETCH(int, source);
        const Json bare{{"seller_id", "u1"}, {"seller_name", "A"}};
        Json nulls = bare;
        // Adds the eight optional keys with an explicit null, so that the loop below checks an
        // absent key and a null one against the same expectations.
        for (const char *key : {"seller_photo", "listings", "total_sales", "total_revenue", "rating", "reviews",
                                "followers", "joined_at"})
            nulls[key] = nullptr;
        for (const Json &row : {bare, nulls}) {
            const SellerMetrics m = readRecord<SellerMetrics>(RowSource(source), row);
            QVERIFY(!m.sellerPhoto());
            // A missing date becomes an invalid QDateTime, whereas a missing photo becomes an
            // empty optional. Callers therefore test the two in different ways.
            QVERIFY(!m.joinedAt().isValid());
            // The four counts are checked through one sum: a single count that defaulted to 1
            // would already make it 1.
            QCOMPARE(m.listings() + m.totalSales() + m.reviews() + m.followers(), 0);
            QCOMPARE(m.totalRevenue(), 0.0);
            QCOMPARE(m.rating(), 0.0);
        }
        const SellerMetrics empty;
        QVERIFY(empty.sellerId().isEmpty() && empty.sellerName().isEmpty());
        QCOMPARE(empty, SellerMetrics());
    }

    void sellerMetricsBadRowsFail_data()
    {
        // Each case but the last starts from the valid row and spoils one key, so a failure can be
        // put down to that key. Types are strict: a count refuses 7.0 even though its value is
        // whole, and the text "3" is not converted to a number.
        kavri::test::addRowCases({
            {"no seller_id", withoutKey(sellerRow(), "seller_id")},
            {"null seller_name", withKey(sellerRow(), "seller_name", nullptr)},
            {"listings 7.0", withKey(sellerRow(), "listings", 7.0)},
            {"followers as text", withKey(sellerRow(), "followers", "3")},
            {"total_revenue as text", withKey(sellerRow(), "total_revenue", "430000")},
            {"rating as a flag", withKey(sellerRow(), "rating", true)},
            {"seller_photo a number", withKey(sellerRow(), "seller_photo", 1)},
            {"joined_at not a date", withKey(sellerRow(), "joined_at", "last spring")},
            {"joined_at a number", withKey(sellerRow(), "joined_at", 20250601)},
            {"not an object", Json::array()},
        });
    }
    // Takes its row from the table filled by the _data function above, so a new failing case needs
    // only a line there.
    void sellerMetricsBadRowsFail() { kavri::test::expectRowFails<SellerMetrics>(); }

    void platformMetricsReadEveryField_data() { kavri::test::addSourceRows(); }
    void platformMetricsReadEveryField()
    {
        QFETCH(int, source);
        const AnalyticsMetrics m = readRecord<AnalyticsMetrics>(RowSource(source), platformRow());
        QCOMPARE(m.totalUsers(), 6);
        QCOMPARE(m.activeUsers(), 4);
        QCOMPARE(m.totalListings(), 20);
        QCOMPARE(m.totalServices(), 5);
        QCOMPARE(m.totalProperties(), 3);
        QCOMPARE(m.totalBusinesses(), 2);
        QCOMPARE(m.totalRevenue(), 430000.0);
        QCOMPARE(m.totalAdsSpend(), 201.5);
        QCOMPARE(m.totalOrders(), 9);
        QCOMPARE(m.totalBookings(), 8);
        QCOMPARE(m.averageRating(), 4.5);
        // 10:00 at +02:00 is 08:00 in UTC, which is the instant expected here.
        QCOMPARE(m.lastUpdated(), QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC));
        // An empty row is the all-zero figures.
        QCOMPARE(readRecord<AnalyticsMetrics>(RowSource(source), Json::object()), AnalyticsMetrics::zero());
        // With no last_updated there is no time to show, so the zero figures hold an invalid date
        // rather than some fixed one.
        QVERIFY(!AnalyticsMetrics::zero().lastUpdated().isValid());
    }

    void platformMetricsBadRowsFail_data()
    {
        // The same strictness as for sellers: 9.0 is refused for a count, and text is refused for
        // a count and for a real alike.
        kavri::test::addRowCases({
            {"total_users as text", withKey(platformRow(), "total_users", "6")},
            {"total_orders 9.0", withKey(platformRow(), "total_orders", 9.0)},
            {"average_rating as text", withKey(platformRow(), "average_rating", "4.5")},
            {"last_updated not a date", withKey(platformRow(), "last_updated", "yesterday")},
        });
    }
    void platformMetricsBadRowsFail() { kavri::test::expectRowFails<AnalyticsMetrics>(); }
};

// The records need no window, so the test runs without a GUI application. The moc include after it
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAnalyticsRecords)
#include "tst_analytics_records.moc"
