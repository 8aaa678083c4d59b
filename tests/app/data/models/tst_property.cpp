// Property record: the reading rules on both row sources, the place text, the placeholder picture and
// the price text with its own B / M / K steps.

#include "data/models/property.h"
#include "data/models/record_format.h"
#include "support/record_sources.h"

#include <QTest>

#include <tuple>

using namespace kavri::data;
using kavri::backend::Json;
using kavri::test::readRecord;
using kavri::test::RowSource;

namespace {
// A full, readable row that every failure case below starts from. If one key here stopped being
// readable, those cases would still fail but prove nothing about the key they swap. The odd values
// are deliberate: longitude and rating are integers where reals are read, the first image has a
// null URL, and last_name ends in a space.
Json propertyRow()
{
    return Json{{"id", "h1"},
                {"broker_id", "u1"},
                {"property_type", "Apartment"},
                {"title", "Flat in Kololo"},
                {"description", nullptr},
                {"price", 1200000},
                {"currency", "USD"},
                {"country", "Uganda"},
                {"city", "Kampala"},
                {"address", ""},
                {"latitude", 0.33},
                {"longitude", 32},
                {"bedrooms", 3},
                {"bathrooms", 2},
                {"parking_spaces", 1},
                {"square_feet", 1450},
                {"status", "sold"},
                {"created_at", "2025-03-04"},
                {"property_images", Json::array({Json{{"image_url", nullptr}}, Json{{"image_url", "https://x/h.jpg"}}})},
                {"is_sponsored", true},
                {"broker", Json{{"first_name", "Grace"}, {"last_name", "Atim "}, {"profile_photo", nullptr},
                                {"verification_level", 3}, {"rating", 4}}}};
}

} // namespace

// Qt Test runs each slot once per row added by the slot of the same name ending in _data, so the
// two must agree on column names and types.
class TestProperty : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryField_data() { kavri::test::addSourceRows(); }
    void readsEveryField()
    {
        // QFETCH needs the exact type of the column, so the source travels as an int and is cast
        // back to RowSource at the call.
        QFETCH(int, source);
        const Property p = readRecord<Property>(RowSource(source), propertyRow());
        QCOMPARE(p.id(), "h1");
        QCOMPARE(p.brokerId(), "u1");
        QCOMPARE(p.propertyType(), QStringLiteral("Apartment"));
        QCOMPARE(p.title(), "Flat in Kololo");
        // The key is present with a JSON null, which reads as none just like an absent key.
        QVERIFY(!p.description());
        QCOMPARE(p.price(), 1200000.0);
        QCOMPARE(p.currency(), "USD");
        QCOMPARE(p.country(), QStringLiteral("Uganda"));
        QCOMPARE(p.city(), QStringLiteral("Kampala"));
        QCOMPARE(p.address(), QStringLiteral("")); // an empty text is kept, not none
        QCOMPARE(p.bedrooms(), 3);
        QCOMPARE(p.bathrooms(), 2);
        QCOMPARE(p.parkingSpaces(), 1);
        QCOMPARE(p.squareFeet(), 1450.0); // an integer area reads as a real
        QCOMPARE(p.status(), "sold");
        // Two image rows go in and one URL comes out: the row with the null image_url is skipped
        // without failing the record.
        QCOMPARE(p.images(), QStringList{"https://x/h.jpg"});
        // The main picture comes from the filtered list, so the leading null does not bring in the
        // placeholder.
        QCOMPARE(p.imageUrl(), "https://x/h.jpg");
        QVERIFY(p.isSponsored());
        // "Grace" and "Atim " join to "Grace Atim"; the trailing space of the last name does not
        // survive.
        QCOMPARE(p.brokerName(), QStringLiteral("Grace Atim"));
        QVERIFY(!p.brokerPhoto());
        QCOMPARE(p.brokerVerificationLevel(), 3);
        QCOMPARE(p.location(), "Kampala, Uganda");
        // 1,200,000 / 1,000,000 = 1.2, shown with one decimal.
        QCOMPARE(p.formattedPrice(), "USD 1.2M");
    }

    void defaultsOfASparseRow_data() { kavri::test::addSourceRows(); }
    void defaultsOfASparseRow()
    {
        QFETCH(int, source);
        const RowSource src = RowSource(source);
        // Text that is no date leaves the row readable, while a number in created_at fails it (see
        // wrongKindsFailTheRow_data). A null broker counts as no broker.
        const Property p = readRecord<Property>(src, Json{{"id", "h2"}, {"broker_id", "u2"}, {"price", 85000},
                                                         {"broker", nullptr}, {"created_at", "not a date"}});
        // The row has no currency, so USD is the default here; Service falls back to UGX instead.
        QCOMPARE(p.currency(), "USD");
        QCOMPARE(p.formattedPrice(), "USD 85K");
        QCOMPARE(p.status(), "approved");
        QCOMPARE(p.title(), "");
        QVERIFY(!p.propertyType() && !p.city() && !p.country() && !p.address());
        QVERIFY(!p.bedrooms() && !p.bathrooms() && !p.parkingSpaces() && !p.squareFeet());
        QVERIFY(!p.isSponsored());
        QCOMPARE(p.location(), "");
        QVERIFY(p.images().isEmpty());
        // With no usable image the URL is derived from the record's id, so the same property gets
        // the same picture each time.
        QCOMPARE(p.imageUrl(), placeholderImageUrl("h2"));
        QVERIFY(p.imageUrl().endsWith("/seed/h2/400/400"));
        // No broker object: no name, no photo, level 0.
        QVERIFY(!p.brokerName());
        QVERIFY(!p.brokerPhoto());
        QCOMPARE(p.brokerVerificationLevel(), 0);

        // An empty broker object is still a broker: the name becomes the empty text instead of
        // none. Price is left out too, so its absence does not fail the row.
        const Property unnamed = readRecord<Property>(src, Json{{"id", "h3"}, {"broker_id", "u3"}, {"broker", Json::object()}});
        QCOMPARE(unnamed.brokerName(), QStringLiteral(""));
    }

    void location_data()
    {
        // Values are streamed in column order. The source comes first because the lambda below
        // adds only the other three, after forEachSource has set the source.
        QTest::addColumn<int>("source");
        QTest::addColumn<Json>("city");
        QTest::addColumn<Json>("country");
        QTest::addColumn<QString>("expected");
        // A part is left out when it is null or empty, and the comma appears only between two kept
        // parts. The test is for emptiness without trimming, so a city of one space gives " " + ",
        // " + "Uganda" = " , Uganda".
        const std::tuple<const char *, Json, Json, QString> cases[] = {
            {"both", "Kampala", "Uganda", "Kampala, Uganda"},
            {"only a country", nullptr, "Uganda", "Uganda"},
            {"empty city and a country", "", "Uganda", "Uganda"},
            {"only a city", "Gulu", nullptr, "Gulu"},
            {"neither", nullptr, nullptr, ""},
            {"both empty", "", "", ""},
            {"a blank city is kept", " ", "Uganda", " , Uganda"},
        };
        for (const auto &[name, city, country, expected] : cases)
            kavri::test::forEachSource(name, [&](QTestData &r) { r << city << country << expected; });
    }
    void location()
    {
        QFETCH(int, source);
        QFETCH(Json, city);
        QFETCH(Json, country);
        QFETCH(QString, expected);
        // Only the two required ids accompany the place keys, so nothing else in the row can
        // affect the result.
        const Json row{{"id", "h1"}, {"broker_id", "u1"}, {"city", city}, {"country", country}};
        QCOMPARE(readRecord<Property>(RowSource(source), row).location(), expected);
    }

    void wrongKindsFailTheRow_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<Json>("row");
        // Builds a fresh full row on each call and replaces one key, so the cases cannot leak into
        // one another.
        const auto withKey = [](const char *key, Json value) {
            Json row = propertyRow();
            row[key] = std::move(value);
            return row;
        };
        // Erasing the key is a different case from setting it to null: a required id must fail in
        // both forms, and the table has one of each.
        Json noBroker = propertyRow();
        noBroker.erase("broker_id");
        // Integers are accepted where a real is read, but not the reverse: bedrooms 2.0 fails
        // although its value is whole. Latitude and longitude have no value check in
        // readsEveryField, so these cases are what covers them. A bad kind inside the broker or an
        // image row fails the whole property.
        const std::pair<const char *, Json> cases[] = {
            {"bedrooms 2.0", withKey("bedrooms", 2.0)},
            {"bathrooms as text", withKey("bathrooms", "2")},
            {"parking_spaces 1.5", withKey("parking_spaces", 1.5)},
            {"square_feet as text", withKey("square_feet", "1450")},
            {"latitude as text", withKey("latitude", "0.33")},
            {"longitude a flag", withKey("longitude", true)},
            {"created_at a number", withKey("created_at", 5)},
            {"id null", withKey("id", nullptr)},
            {"broker_id absent", noBroker},
            {"price as text", withKey("price", "100")},
            {"currency a number", withKey("currency", 840)},
            {"is_sponsored as text", withKey("is_sponsored", "true")},
            {"property_images an object", withKey("property_images", Json::object())},
            {"image row not an object", withKey("property_images", Json::array({"https://x"}))},
            {"broker a list", withKey("broker", Json::array())},
            {"broker verification 1.0", withKey("broker", Json{{"verification_level", 1.0}})},
        };
        for (const auto &[name, row] : cases)
            kavri::test::forEachSource(name, [&](QTestData &r) { r << row; });
    }
    void wrongKindsFailTheRow()
    {
        // The helper takes no arguments; it works on the source and row columns of the current
        // data row.
        kavri::test::expectRowFails<Property>();
    }

    // No source column here: the price text depends on the record's values alone, so the record is
    // built directly.
    void formattedPrice_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("expected");
        // UGX has steps at 1e9 (B) and 1e6 (M), both with one decimal, and K without decimals for
        // everything below.
        QTest::newRow("UGX 1,500,000,000") << "UGX" << 1.5e9 << "UGX 1.5B";
        QTest::newRow("UGX 1,000,000,000") << "UGX" << 1e9 << "UGX 1.0B";
        // The step is chosen before rounding: 999,999,999 is under 1e9, and 999.999999 then rounds
        // to 1000.0M.
        QTest::newRow("UGX 999,999,999 stays in M") << "UGX" << 999999999.0 << "UGX 1000.0M";
        QTest::newRow("UGX 250,000,000") << "UGX" << 2.5e8 << "UGX 250.0M";
        QTest::newRow("UGX 1,000,000") << "UGX" << 1e6 << "UGX 1.0M";
        QTest::newRow("UGX 999,999 stays in K") << "UGX" << 999999.0 << "UGX 1000K";
        QTest::newRow("UGX 950,000") << "UGX" << 950000.0 << "UGX 950K";
        QTest::newRow("UGX 600 rounds up to K") << "UGX" << 600.0 << "UGX 1K";
        // 500 / 1000 = 0.5 rounds up to 1, whereas 400 / 1000 = 0.4 rounds down to 0K.
        QTest::newRow("UGX 500 is a tie, up") << "UGX" << 500.0 << "UGX 1K";
        QTest::newRow("UGX 400 has no plain form") << "UGX" << 400.0 << "UGX 0K";
        QTest::newRow("UGX 1,499.9 truncates first") << "UGX" << 1499.9 << "UGX 1K";
        QTest::newRow("UGX 0") << "UGX" << 0.0 << "UGX 0K";
        QTest::newRow("USD 1,200,000") << "USD" << 1.2e6 << "USD 1.2M";
        // Other currencies stop at M, so 2e9 / 1e6 is written out as 2000.0M.
        QTest::newRow("USD 2,000,000,000 has no B") << "USD" << 2e9 << "USD 2000.0M";
        QTest::newRow("USD 85,000") << "USD" << 85000.0 << "USD 85K";
        QTest::newRow("USD 1,000") << "USD" << 1000.0 << "USD 1K";
        // Below 1,000 a currency other than UGX is shown plain with the fraction cut off; rounding
        // would have given 1000.
        QTest::newRow("USD 999.9 truncates") << "USD" << 999.9 << "USD 999";
        // The currency comparison is case-sensitive: "ugx" takes the plain form where "UGX" would
        // give 0K.
        QTest::newRow("lower-case ugx is another currency") << "ugx" << 400.0 << "ugx 400";
    }
    void formattedPrice()
    {
        QFETCH(QString, currency);
        QFETCH(double, price);
        QFETCH(QString, expected);
        // Designated initializers must follow the declaration order of the fields, so reordering
        // that struct can stop this from compiling.
        QCOMPARE(Property({.price = price, .currency = currency}).formattedPrice(), expected);
    }
};

// Needs no GUI application object, so the test runs without a display. The moc include stays after
// the class because the generated code needs its full definition.
QTEST_GUILESS_MAIN(TestProperty)
#include "tst_property.moc"
