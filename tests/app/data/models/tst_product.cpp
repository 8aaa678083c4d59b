// Product and category records: the reading rules (kinds, defaults, embedded seller, images, times) on
// both row sources, and the derived texts.

#include "data/models/category.h"
#include "data/models/product.h"
#include "data/models/record_format.h"
#include "support/async.h"
#include "support/record_sources.h"

#include <QTest>

#include <tuple>

using namespace kavri::data;
using kavri::backend::Json;
using kavri::test::readRecord;
using kavri::test::RowSource;

namespace {
// Exercises Product and Category decoding from a single row up to a whole list, and the texts
// derived from the decoded values. Most reading tests run once per row source. Tests about number
// literals and nesting pass raw text, because a Json value would already have interpreted the
// literal. The list tests call decodeRecordsNow, and the nesting test also runs decodeRecords as a
// task, so both ways in must agree. Price, stock, time and rounding tests avoid rows and call the
// getters or format functions with plain values.
Json productRow()
{
    return Json{{"id", "p1"},
                {"seller_id", "u1"},
                {"shop_id", nullptr},
                {"category_id", 3},
                {"subcategory_id", nullptr},
                {"title", "Bike"},
                {"description", "Red"},
                {"price", 100},
                {"currency", "UGX"},
                {"condition", "Used"},
                {"negotiable", true},
                {"delivery_available", false},
                {"stock_quantity", 4},
                {"location", "Kampala"},
                {"status", "paused"},
                {"product_images", Json::array({Json{{"image_url", nullptr}, {"sort_order", 0}},
                                                Json{{"image_url", ""}, {"sort_order", 1}},
                                                Json{{"image_url", "https://x/1.jpg"}, {"sort_order", 2}}})},
                {"is_sponsored", false},
                {"is_featured", true},
                {"view_count", 7},
                {"created_at", "2025-03-04T10:20:30.5+03:00"},
                {"seller", Json{{"first_name", "  Amina"}, {"last_name", "Nakato "}, {"profile_photo", "https://x/a.jpg"},
                                {"verification_level", 2}, {"rating", 4.5}, {"trust_badge", "gold"}}}};
}

} // namespace

// The slots come in pairs, a _data slot that builds the table and a test that runs once per table
// row. Slots without a partner run once.
class TestProduct : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryField_data()
    {
        kavri::test::addSourceRows();
    }
    void readsEveryField()
    {
        QFETCH(int, source);
        const Product p = readRecord<Product>(RowSource(source), productRow());
        QCOMPARE(p.id(), "p1");
        QCOMPARE(p.sellerId(), "u1");
        // The fixture holds null for shop_id, which must read as none and not as an empty id.
        QVERIFY(!p.shopId());
        QCOMPARE(p.categoryId(), 3);
        QCOMPARE(p.title(), "Bike");
        QCOMPARE(p.description(), QStringLiteral("Red"));
        QCOMPARE(p.price(), 100.0); // an integer price reads as a real
        QCOMPARE(p.condition(), QStringLiteral("Used"));
        QVERIFY(p.negotiable());
        QCOMPARE(p.stockQuantity(), 4);
        QCOMPARE(p.status(), "paused");
        QCOMPARE(p.images(), QStringList{"https://x/1.jpg"}); // null and empty urls dropped
        // The main image is the first url that survives the filtering. The fixture's first two
        // image rows hold null and "", so the third row's url must come out here.
        QCOMPARE(p.imageUrl(), "https://x/1.jpg");
        QVERIFY(p.isFeatured());
        QCOMPARE(p.viewCount(), 7);
        // 10:20:30.5 at +03:00 is 07:20:30.500 in UTC.
        QCOMPARE(p.createdAt(), QDateTime(QDate(2025, 3, 4), QTime(7, 20, 30, 500), Qt::UTC));
        // QDateTime equality compares the instant and ignores how it is expressed, so the
        // comparison above would also pass for a local time. The time spec needs its own check.
        QCOMPARE(p.createdAt().timeSpec(), Qt::UTC);
        // The parts "  Amina" and "Nakato " are joined with one blank and the outer blanks are
        // trimmed.
        QCOMPARE(p.sellerName(), QStringLiteral("Amina Nakato"));
        QCOMPARE(p.sellerPhoto(), QStringLiteral("https://x/a.jpg"));
        QCOMPARE(p.sellerVerificationLevel(), 2);
        QCOMPARE(p.sellerRating(), 4.5);
        QCOMPARE(p.sellerTrustBadge(), QStringLiteral("gold"));
    }

    void defaultsOfAnEmptyRow_data()
    {
        kavri::test::addSourceRows();
    }
    void defaultsOfAnEmptyRow()
    {
        QFETCH(int, source);
        // Has no title, price or images, and a null seller counts as no seller. The row still
        // reads, so none of these keys is required.
        const Product p = readRecord<Product>(RowSource(source), Json{{"id", "p9"}, {"seller", nullptr}, {"created_at", "yesterday"}});
        QCOMPARE(p.currency(), "UGX");
        QCOMPARE(p.status(), "approved");
        QVERIFY(!p.negotiable() && !p.deliveryAvailable() && !p.isSponsored());
        QCOMPARE(p.price(), 0.0);
        // An untracked quantity has to stay none. A default of 0 would make stockLabel() say "Out
        // of stock".
        QVERIFY(!p.stockQuantity());
        QVERIFY(p.images().isEmpty());
        // With no image left, the getter falls back to a placeholder built from the product's id.
        // Since the expected value comes from the same function, the next check pins the actual
        // shape of the url, with the id as seed.
        QCOMPARE(p.imageUrl(), placeholderImageUrl("p9"));
        QVERIFY(p.imageUrl().endsWith("/seed/p9/400/400"));
        QVERIFY(!p.createdAt().isValid()); // an unparsable time is none, not a failure
        QVERIFY(!p.sellerName());
        QVERIFY(!p.sellerPhoto() && !p.sellerTrustBadge());
        QCOMPARE(p.sellerVerificationLevel(), 0);
        QCOMPARE(p.sellerRating(), 0.0);

        // A seller object with only one usable name gives that name without a trailing blank.
        // These rows carry no id either, which a product row tolerates and a category row does
        // not.
        const Product firstOnly = readRecord<Product>(RowSource(source), Json{{"seller", {{"first_name", "Brian"}, {"last_name", nullptr}}}});
        QCOMPARE(firstOnly.sellerName(), QStringLiteral("Brian"));
        // An empty seller object differs from a null seller: the name is then present but empty,
        // while the null seller above gives none.
        const Product noNames = readRecord<Product>(RowSource(source), Json{{"seller", Json::object()}});
        QCOMPARE(noNames.sellerName(), QStringLiteral("")); // the empty text, not none
    }

    void wrongKindsFailTheRow_data()
    {
        // Kinds are strict in both directions. An integer field rejects 3.0 although its value is
        // whole, a flag rejects 1, and a real rejects the text "100". The category_id case is
        // 2^63, one above the largest signed 64-bit value. A numeric created_at fails by its kind,
        // while the text "yesterday" in the defaults test merely gives an invalid time.
        kavri::test::addRowCases({
            {"view_count 3.0", Json{{"view_count", 3.0}}},
            {"price as text", Json{{"price", "100"}}},
            {"negotiable 1", Json{{"negotiable", 1}}},
            {"created_at a number", Json{{"created_at", 5}}},
            {"subcategory_id 1.5", Json{{"subcategory_id", 1.5}}},
            {"seller a list", Json{{"seller", Json::array()}}},
            {"product_images an object", Json{{"product_images", Json::object()}}},
            {"image row not an object", Json{{"product_images", Json::array({"https://x"})}}},
            {"image_url a number", Json{{"product_images", Json::array({Json{{"image_url", 3}}})}}},
            {"seller last_name a number", Json{{"seller", {{"first_name", "A"}, {"last_name", 1}}}}},
            {"seller verification 1.0", Json{{"seller", {{"verification_level", 1.0}}}}},
            {"title null is fine but a flag is not", Json{{"title", true}}},
            {"category_id beyond 64 bits", Json{{"category_id", 9223372036854775808ULL}}},
        });
    }
    void wrongKindsFailTheRow()
    {
        kavri::test::expectRowFails<Product>();
    }

    void oneBadRowFailsTheList()
    {
        // The first row is valid and the second is not. The decoder must throw for the whole list
        // and not return the rows it could read.
        const Json list = Json::array({productRow(), Json{{"id", "p2"}, {"view_count", 3.0}}});
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, decodeRecordsNow<Product>(kavri::backend::dumpJson(list)));
        // Well-formed JSON of the wrong shape is a record error, while the broken text on the next
        // line is a JSON error. Callers can tell the two apart by type.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, decodeRecordsNow<Product>(R"({"id":"p1"})"));
        QVERIFY_THROWS_EXCEPTION(kavri::backend::JsonFormatError, decodeRecordsNow<Product>("[{"));
        // An empty list is a valid answer with no records, not an error.
        QCOMPARE(decodeRecordsNow<Product>("[]").size(), 0);
    }

    // The answer's nesting, counted from the list, on each parser: simdjson's, and the single-row parser
    // that reads a number literal beyond 64 bits.
    void deepNestingFailsTheList_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<bool>("ok");
        // The second price is 10^20, above the 64-bit limit of about 1.8 * 10^19, so it sends the
        // same nesting through the other parser. The limit must fall at the same level on both:
        // 512 passes and 513 fails.
        for (const QByteArray &price : {QByteArray("5"), QByteArray("100000000000000000000")}) {
            const QByteArray suffix = price.size() > 1 ? " (number beyond 64 bits)" : "";
            QTest::addRow("512 levels%s", suffix.constData()) << 512 << price << true;
            QTest::addRow("513 levels%s", suffix.constData()) << 513 << price << false;
            QTest::addRow("100,000 levels%s", suffix.constData()) << 100000 << price << false;
        }
    }
    void deepNestingFailsTheList()
    {
        QFETCH(int, depth);
        QFETCH(QByteArray, price);
        QFETCH(bool, ok);
        // For depth 512 this leaves 510 brackets, and 1 list + 1 row + 510 = 512. Changing the
        // wrapper in the body means changing this subtraction.
        const int inner = depth - 2; // the list and the row
        // The deep value sits under a key that Product has no field for, so the limit has to cover
        // skipped values as well as the ones that are read.
        const QByteArray body = R"([{"id":"p1","price":)" + price + R"(,"extra":)" + QByteArray(inner, '[')
                                + QByteArray(inner, ']') + "}]";
        if (ok) {
            // value(0) gives a default product when the list is empty, so a lost row shows up as a
            // failed comparison and not as an out-of-range access.
            QCOMPARE(decodeRecordsNow<Product>(body).value(0).id(), QStringLiteral("p1"));
            QCOMPARE(kavri::test::runTask(decodeRecords<Product>(body, 0)).size(), 1);
            // The checks below expect an exception, so an accepted depth has to leave here.
            return;
        }
        QVERIFY_THROWS_EXCEPTION(kavri::backend::JsonFormatError, decodeRecordsNow<Product>(body));
        QVERIFY_THROWS_EXCEPTION(kavri::backend::JsonFormatError, kavri::test::runTask(decodeRecords<Product>(body, 0)));
    }

    // Whole numbers are 64-bit; a real may be written as a literal no 64-bit integer holds. The rows are
    // the backend's text, so each parser meets the literal as sent.
    void largeNumbers_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<qint64>("viewCount");
        QTest::addColumn<qint64>("categoryId");
        QTest::addColumn<double>("price");
        // A category of -1 stands for none and matches the value_or(-1) in the test. 3,000,000,000
        // and 2^31 = 2147483648 both exceed a signed 32-bit integer, so a narrowing anywhere on
        // the way would change them. The last price lies half above 2^64, where neighbouring
        // doubles are 4096 apart, so both the parsed and the expected value round to 2^64.
        const std::tuple<const char *, const char *, qint64, qint64, double> cases[] = {
            {"view_count 3,000,000,000", R"({"id":"p1","view_count":3000000000})", 3000000000LL, -1, 0},
            {"category_id 2^31", R"({"id":"p1","category_id":2147483648})", 0, 2147483648LL, 0},
            {"largest 64-bit category_id", R"({"id":"p1","category_id":9223372036854775807})", 0,
             9223372036854775807LL, 0},
            {"price written as 21 digits", R"({"id":"p1","price":100000000000000000000})", 0, -1, 1e20},
            {"price beyond 64 bits with a fraction", R"({"id":"p1","price":18446744073709551616.5})", 0, -1,
             18446744073709551616.5},
        };
        for (const auto &[name, row, views, category, price] : cases)
            kavri::test::forEachSource(name, [&](QTestData &r) { r << QByteArray(row) << views << category << price; });
    }
    void largeNumbers()
    {
        QFETCH(int, source);
        QFETCH(QByteArray, row);
        QFETCH(qint64, viewCount);
        QFETCH(qint64, categoryId);
        QFETCH(double, price);
        const Product p = kavri::test::readRecordText<Product>(RowSource(source), row);
        QCOMPARE(p.viewCount(), viewCount);
        QCOMPARE(p.categoryId().value_or(-1), categoryId);
        QCOMPARE(p.price(), price);
        // QML reads the same whole number.
        QCOMPARE(Product::staticMetaObject.property(Product::staticMetaObject.indexOfProperty("viewCount"))
                     .readOnGadget(&p)
                     .toLongLong(),
                 viewCount);
    }

    // An integer field given a literal beyond 64 bits fails on both sources alike, and so does its list.
    void integerBeyond64BitsFails_data()
    {
        kavri::test::addSourceRows();
    }
    void integerBeyond64BitsFails()
    {
        QFETCH(int, source);
        // 18446744073709551615 is 2^64 - 1. It fits an unsigned 64-bit integer but not the signed
        // field, so it must be refused and not wrap to -1.
        for (const char *row : {R"({"id":"p1","view_count":100000000000000000000})",
                                R"({"id":"p1","category_id":18446744073709551615})"}) {
            QVERIFY_THROWS_EXCEPTION(RecordFormatError,
                                     kavri::test::readRecordText<Product>(RowSource(source), QByteArray(row)));
        }
        // Here the oversized literal stands in a real field, so it is allowed. Both rows must come
        // back, including the ordinary one in front of it.
        const QByteArray list = R"([{"id":"p1","price":1},{"id":"p2","price":100000000000000000000}])";
        QCOMPARE(decodeRecordsNow<Product>(list).size(), 2);
    }

    // UGX amounts are shortened: from 1,000,000 in millions with one decimal, from 1,000 in whole
    // thousands, and below that the fraction is cut off, so 12.7 gives 12. The unit is chosen
    // before rounding, which is why 999,999 becomes 999.999 thousands and prints as "1000K" and
    // not "1.0M". Other currencies are rounded to a whole number without a unit. The currency
    // match is case-sensitive, so "ugx" takes that second path.
    void formattedPrice_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1,250,000") << "UGX" << 1250000.0 << "UGX 1.3M";
        QTest::newRow("1,000,000") << "UGX" << 1000000.0 << "UGX 1.0M";
        QTest::newRow("999,999") << "UGX" << 999999.0 << "UGX 1000K";
        QTest::newRow("1,500") << "UGX" << 1500.0 << "UGX 2K";
        QTest::newRow("1,000") << "UGX" << 1000.0 << "UGX 1K";
        QTest::newRow("999") << "UGX" << 999.0 << "UGX 999";
        QTest::newRow("12.7") << "UGX" << 12.7 << "UGX 12";
        QTest::newRow("0") << "UGX" << 0.0 << "UGX 0";
        QTest::newRow("1,150,000 (1.15 is below the tie)") << "UGX" << 1150000.0 << "UGX 1.1M";
        QTest::newRow("USD 1500.5") << "USD" << 1500.5 << "USD 1501";
        QTest::newRow("USD 2.5") << "USD" << 2.5 << "USD 3";
        QTest::newRow("lower-case ugx") << "ugx" << 2000000.0 << "ugx 2000000";
    }
    void formattedPrice()
    {
        QFETCH(QString, currency);
        QFETCH(double, price);
        QFETCH(QString, expected);
        // Designated initializers must follow the order in which the fields are declared, so
        // reordering Product::Fields can stop this from compiling.
        QCOMPARE(Product({.price = price, .currency = currency}).formattedPrice(), expected);
    }

    // None gives an empty label, zero and below read as out of stock, and a positive quantity is
    // printed with its number.
    void stockLabel_data()
    {
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not tracked") << QVariant() << "";
        QTest::newRow("0") << QVariant(0) << "Out of stock";
        QTest::newRow("-3") << QVariant(-3) << "Out of stock";
        QTest::newRow("1") << QVariant(1) << "1 in stock";
    }
    void stockLabel()
    {
        QFETCH(QVariant, quantity);
        QFETCH(QString, expected);
        Product::Fields f;
        // Without this guard the invalid variant would convert to 0, and the "not tracked" row
        // would get "Out of stock" where it expects an empty label.
        if (quantity.isValid())
            f.stockQuantity = quantity.toInt();
        QCOMPARE(Product(f).stockLabel(), expected);
    }

    // The defaults must also hold for a product that never went through a row. They therefore have
    // to come with the fields themselves and not only from the decoder.
    void builtDirectlyHasTheTableDefaults()
    {
        const Product p({.id = "s1", .title = "Sample"});
        QCOMPARE(p.currency(), "UGX");
        QCOMPARE(p.status(), "approved");
        QVERIFY(!p.negotiable() && !p.deliveryAvailable());
    }

    void categories_data()
    {
        kavri::test::addSourceRows();
    }
    void categories()
    {
        QFETCH(int, source);
        const RowSource s = RowSource(source);
        // The unknown key "extra" holds a list and must be ignored, not refused.
        const Category c = readRecord<Category>(s, Json{{"id", 3}, {"name", "Phones"}, {"icon", "phone"}, {"sort_order", 2},
                                                        {"is_active", true}, {"extra", Json::array()}});
        QCOMPARE(c.id(), 3);
        // 2^31 is the first value a signed 32-bit id could not hold.
        QCOMPARE(readRecord<Category>(s, Json{{"id", 2147483648LL}, {"name", "A"}}).id(), 2147483648LL);
        QCOMPARE(c.name(), "Phones");
        // Both id and name are required and neither is converted: the text "3" is no id, a null
        // name fails, and so does a missing id. is_active must be a real flag, so 1 is refused.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, readRecord<Category>(s, Json{{"id", "3"}, {"name", "Phones"}}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, readRecord<Category>(s, Json{{"id", 3}, {"name", nullptr}}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, readRecord<Category>(s, Json{{"id", 3}, {"name", "A"}, {"is_active", 1}}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, readRecord<Category>(s, Json{{"name", "A"}}));
    }

    void isoTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // A text without a zone is taken as local time, and one with Z or an offset is converted
        // to UTC. Conversion can change the date: 23:30 at -02:30 is 02:00 on the next day. Digits
        // past the milliseconds are cut, so .123456789 gives 123 ms. An invalid QDateTime as the
        // expected value means the text must be refused as a whole, even when it starts with a
        // good date, as in "2025-03-04x".
        QTest::newRow("date alone is local midnight") << "2025-03-04" << QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("Z") << "2025-03-04T15:30:00Z" << QDateTime(QDate(2025, 3, 4), QTime(15, 30), Qt::UTC);
        QTest::newRow("offset, microseconds") << "2025-03-04 15:30:00.123456+00:00" << QDateTime(QDate(2025, 3, 4), QTime(15, 30, 0, 123), Qt::UTC);
        QTest::newRow("negative offset") << "2025-03-04T23:30:00-02:30" << QDateTime(QDate(2025, 3, 5), QTime(2, 0), Qt::UTC);
        QTest::newRow("no zone is local") << "2025-03-04T15:30" << QDateTime(QDate(2025, 3, 4), QTime(15, 30), Qt::LocalTime);
        QTest::newRow("compact forms") << "20250304T1530" << QDateTime(QDate(2025, 3, 4), QTime(15, 30), Qt::LocalTime);
        QTest::newRow("comma fraction, Z")
            << "2025-03-04T15:30:00,5Z" << QDateTime(QDate(2025, 3, 4), QTime(15, 30, 0, 500), Qt::UTC);
        QTest::newRow("hour alone") << "2025-03-04T15" << QDateTime(QDate(2025, 3, 4), QTime(15, 0), Qt::LocalTime);
        QTest::newRow("fraction past milliseconds")
            << "2025-03-04T15:30:00.123456789Z" << QDateTime(QDate(2025, 3, 4), QTime(15, 30, 0, 123), Qt::UTC);
        QTest::newRow("blank before an hour-only offset")
            << "2025-03-04 15:30:00 +03" << QDateTime(QDate(2025, 3, 4), QTime(12, 30), Qt::UTC);
        QTest::newRow("offset without colon") << "2025-03-04T15:30+0530" << QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC);
        QTest::newRow("six-digit year") << "+002025-03-04" << QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("not a date") << "soon" << QDateTime();
        QTest::newRow("trailing text") << "2025-03-04x" << QDateTime();
        QTest::newRow("separator without a time") << "2025-03-04T" << QDateTime();
        QTest::newRow("colon without minutes") << "2025-03-04T15:" << QDateTime();
        QTest::newRow("zone without a time") << "2025-03-04Z" << QDateTime();
        QTest::newRow("hour 25") << "2025-03-04T25:00" << QDateTime();
        QTest::newRow("offset hour 24") << "2025-03-04T10:00+24:00" << QDateTime();
        QTest::newRow("month 13") << "2025-13-01" << QDateTime();
    }
    void isoTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime parsed = parseIsoDateTime(text);
        // Validity is compared first, because a refused text has no time or spec worth comparing.
        // The spec is checked separately since equal instants compare equal, and on a machine
        // running in UTC a local and a UTC result would otherwise look the same.
        QCOMPARE(parsed.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(parsed, expected);
            QCOMPARE(parsed.timeSpec(), expected.timeSpec());
        }
    }

    // Exact ties round away from zero: 1.25 gives 1.3 and -2.5 gives -3. 1.15 has no exact double
    // and is stored slightly below the tie, so it gives 1.1, which is also why UGX 1,150,000
    // prints as 1.1M. Trailing zeros are kept ("10.0", "0.0"), and a large value such as 1e15 is
    // written out without an exponent.
    void fixedRendering_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1.25 -> 1.3") << 1.25 << 1 << "1.3";
        QTest::newRow("2.5 -> 3") << 2.5 << 0 << "3";
        QTest::newRow("1.15 -> 1.1") << 1.15 << 1 << "1.1";
        QTest::newRow("9.96 -> 10.0") << 9.96 << 1 << "10.0";
        QTest::newRow("0.04 -> 0.0") << 0.04 << 1 << "0.0";
        QTest::newRow("-2.5 -> -3") << -2.5 << 0 << "-3";
        QTest::newRow("1e15") << 1e15 << 0 << "1000000000000000";
    }
    void fixedRendering()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(formatFixed(value, decimals), expected);
    }
};

// A core application without GUI is enough for these value types, even though one check reads a
// property the way QML would.
QTEST_GUILESS_MAIN(TestProduct)
#include "tst_product.moc"
