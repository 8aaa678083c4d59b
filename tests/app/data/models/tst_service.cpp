// Service and service package records: the reading rules on both row sources (packages, provider,
// kinds that fail the row) and the "From ..." price text.

#include "data/models/service.h"
#include "support/record_sources.h"

#include <QTest>

using namespace kavri::data;
using kavri::backend::Json;
using kavri::test::readRecord;
using kavri::test::RowSource;

namespace {
// Only id and name vary. The service_id is fixed to "s1", the id of serviceRow(), and the null
// description covers the none case for packages.
Json package(const char *id, const char *name)
{
    return Json{{"id", id}, {"service_id", "s1"}, {"package_name", name}, {"price", 50000},
                {"delivery_time", "3 days"}, {"description", nullptr}};
}

// The base row that the failure cases alter. Its first image has an empty URL and the sort_order
// values are out of sequence, to show that images are filtered but not sorted. The provider's name
// has a leading space and an empty last part.
Json serviceRow()
{
    return Json{{"id", "s1"},
                {"provider_id", "u1"},
                {"category_id", 4},
                {"title", "Plumbing"},
                {"description", "Pipes"},
                {"starting_price", 45000},
                {"currency", "UGX"},
                {"service_area", "Kampala"},
                {"experience_years", 6},
                {"availability_enabled", true},
                {"status", "paused"},
                {"rating", 4.5},
                {"review_count", 12},
                {"is_sponsored", true},
                {"created_at", "2025-03-04T10:20:30Z"},
                {"service_images", Json::array({Json{{"image_url", ""}, {"sort_order", 0}},
                                                Json{{"image_url", "https://x/2.jpg"}, {"sort_order", 1}},
                                                Json{{"image_url", "https://x/1.jpg"}, {"sort_order", 0}}})},
                // Arrival order is kept (Premium before Basic).
                {"service_packages", Json::array({package("k2", "Premium"), package("k1", "Basic")})},
                {"provider", Json{{"first_name", " Joseph"}, {"last_name", ""}, {"profile_photo", "https://x/p.jpg"},
                                  {"verification_level", 1}, {"rating", 3.9}}}};
}

} // namespace

// Covers reading through both row sources, decoding of a whole list, and records built directly
// without any row.
class TestService : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryField_data() { kavri::test::addSourceRows(); }
    void readsEveryField()
    {
        QFETCH(int, source);
        // The provider and packages arrive nested in the same row, so this one read exercises the
        // service, its packages and its provider together.
        const Service s = readRecord<Service>(RowSource(source), serviceRow());
        QCOMPARE(s.id(), "s1");
        QCOMPARE(s.providerId(), "u1");
        QCOMPARE(s.title(), "Plumbing");
        QCOMPARE(s.description(), QStringLiteral("Pipes"));
        QCOMPARE(s.startingPrice(), 45000.0);
        QCOMPARE(s.serviceArea(), QStringLiteral("Kampala"));
        QCOMPARE(s.experienceYears(), 6);
        QCOMPARE(s.status(), "paused");
        QCOMPARE(s.rating(), 4.5);
        QCOMPARE(s.reviewCount(), 12);
        QVERIFY(s.isSponsored());
        // Three image rows give two URLs: the empty one is dropped, as Property drops a null one.
        QCOMPARE(s.images(), (QStringList{"https://x/2.jpg", "https://x/1.jpg"})); // not sorted by sort_order
        // Must come before the at() calls: QCOMPARE leaves the test on a mismatch, so a short list
        // is reported instead of being indexed out of range.
        QCOMPARE(s.packages().size(), 2);
        const ServicePackage &premium = s.packages().at(0);
        QCOMPARE(premium.id(), "k2");
        QCOMPARE(premium.packageName(), "Premium");
        QCOMPARE(premium.price(), 50000.0);
        QCOMPARE(premium.deliveryTime(), QStringLiteral("3 days"));
        QVERIFY(!premium.description());
        QCOMPARE(s.packages().at(1).id(), "k1");
        // " Joseph" joined with an empty last name leaves no space on either side.
        QCOMPARE(s.providerName(), QStringLiteral("Joseph"));
        QCOMPARE(s.providerPhoto(), QStringLiteral("https://x/p.jpg"));
        QCOMPARE(s.providerVerificationLevel(), 1);
        QCOMPARE(s.formattedPrice(), "From UGX 45K");
    }

    void defaultsOfASparseRow_data() { kavri::test::addSourceRows(); }
    void defaultsOfASparseRow()
    {
        QFETCH(int, source);
        const RowSource src = RowSource(source);
        // A null currency takes the default just as an absent one does, and null service_packages
        // read as an empty list. Text that is no date does not fail the row.
        const Service s = readRecord<Service>(src, Json{{"id", "s2"}, {"provider_id", "u2"}, {"currency", nullptr},
                                                       {"service_packages", nullptr}, {"created_at", "soon"}});
        QCOMPARE(s.title(), "");
        QCOMPARE(s.currency(), "UGX");
        QCOMPARE(s.status(), "approved");
        QCOMPARE(s.startingPrice(), 0.0);
        QCOMPARE(s.rating(), 0.0);
        QCOMPARE(s.reviewCount(), 0);
        QVERIFY(!s.isSponsored());
        QVERIFY(!s.description() && !s.serviceArea() && !s.experienceYears());
        QVERIFY(s.images().isEmpty());
        QVERIFY(s.packages().isEmpty());
        // No provider object: no name (not the empty text), no photo, level 0.
        QVERIFY(!s.providerName());
        QVERIFY(!s.providerPhoto());
        QCOMPARE(s.providerVerificationLevel(), 0);

        // A provider whose only key is null still counts as present, so the name is the empty
        // text. This is the counterpart of the missing provider above.
        const Service unnamed = readRecord<Service>(src, Json{{"id", "s3"}, {"provider_id", "u3"},
                                                             {"provider", {{"first_name", nullptr}}}});
        QCOMPARE(unnamed.providerName(), QStringLiteral(""));

        // A package needs only its own id and its service_id; the name falls back to the empty
        // text and the price to 0.
        const ServicePackage bare = ServicePackage::fromJson(Json{{"id", "k9"}, {"service_id", "s1"}});
        QCOMPARE(bare.packageName(), "");
        QCOMPARE(bare.price(), 0.0);
        QVERIFY(!bare.deliveryTime() && !bare.description());
    }

    void wrongKindsFailTheRow_data()
    {
        // The column order has to match the streaming order: forEachSource supplies the source and
        // the lambda then adds the row.
        QTest::addColumn<int>("source");
        QTest::addColumn<Json>("row");
        // Replaces one top-level key in a fresh row, leaving the packages and provider valid.
        const auto withKey = [](const char *key, Json value) {
            Json row = serviceRow();
            row[key] = std::move(value);
            return row;
        };
        // Appends a third package behind two good ones, so a failure shows that one bad element
        // rejects the whole service instead of being skipped.
        const auto withPackage = [](Json element) {
            Json row = serviceRow();
            row["service_packages"].push_back(std::move(element));
            return row;
        };
        // The package rows are otherwise complete, so the erased key is the only possible cause of
        // failure.
        Json noServiceId = package("k3", "Extra");
        noServiceId.erase("service_id");
        Json noPackageId = package("k3", "Extra");
        noPackageId.erase("id");
        Json noId = serviceRow();
        noId.erase("id");
        // Kinds are not converted: 1 is no flag, "4" is no integer and 2.0 is no integer either.
        // category_id and availability_enabled have no value check in readsEveryField, so their
        // cases here are what shows that they are read. A null package service_id fails just as an
        // absent one does.
        const std::pair<const char *, Json> cases[] = {
            {"id absent", noId},
            {"id null", withKey("id", nullptr)},
            {"provider_id null", withKey("provider_id", nullptr)},
            {"starting_price as text", withKey("starting_price", "45000")},
            {"experience_years 2.0", withKey("experience_years", 2.0)},
            {"review_count 1.5", withKey("review_count", 1.5)},
            {"is_sponsored 1", withKey("is_sponsored", 1)},
            {"category_id as text", withKey("category_id", "4")},
            {"availability_enabled as text", withKey("availability_enabled", "yes")},
            {"created_at a number", withKey("created_at", 5)},
            {"service_packages an object", withKey("service_packages", Json::object())},
            {"package not an object", withPackage("k3")},
            {"package without service_id", withPackage(noServiceId)},
            {"package service_id null", withPackage(Json{{"id", "k3"}, {"service_id", nullptr}})},
            {"package without id", withPackage(noPackageId)},
            {"package price as text", withPackage(Json{{"id", "k3"}, {"service_id", "s1"}, {"price", "10"}})},
            {"image row not an object", withKey("service_images", Json::array({"https://x"}))},
            {"provider a text", withKey("provider", "Joseph")},
            {"provider verification 1.0", withKey("provider", Json{{"verification_level", 1.0}})},
            {"provider first_name a number", withKey("provider", Json{{"first_name", 7}})},
        };
        // Each case is added for both row sources, so they must agree on what they reject.
        for (const auto &[name, row] : cases)
            kavri::test::forEachSource(name, [&](QTestData &r) { r << row; });
    }
    void wrongKindsFailTheRow()
    {
        kavri::test::expectRowFails<Service>();
    }

    // The damage spreads upwards: a package without its service_id fails its service, and that
    // service fails the whole list, including the good row before it.
    void onePackageWithoutServiceIdFailsTheList()
    {
        Json bad = serviceRow();
        // A second id keeps the two rows distinct, so a repeated id cannot be the reason for the
        // failure.
        bad["id"] = "s2";
        bad["service_packages"][1].erase("service_id");
        const Json list = Json::array({serviceRow(), bad});
        // The list is turned into text first, so this goes through parsing as well as record
        // reading, and the error must be a RecordFormatError.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, decodeRecordsNow<Service>(kavri::backend::dumpJson(list)));
        // The control case: the good row alone decodes through the same call, so the exception
        // above comes from the erased key.
        QCOMPARE(decodeRecordsNow<Service>(kavri::backend::dumpJson(Json::array({serviceRow()}))).size(), 1);
    }

    // These rules differ from those of Property: UGX has a plain form below 1,000, and other
    // currencies are not abbreviated at all.
    void formattedPrice_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("expected");
        QTest::newRow("45,000") << "UGX" << 45000.0 << "From UGX 45K";
        QTest::newRow("2,500,000") << "UGX" << 2500000.0 << "From UGX 2.5M";
        QTest::newRow("800") << "UGX" << 800.0 << "From UGX 800";
        // Below 1,000 a UGX price loses its fraction; rounding would have shown 1000.
        QTest::newRow("999.9 truncates") << "UGX" << 999.9 << "From UGX 999";
        // The step is chosen on the unrounded price: 999,999 is under a million, and 999.999 then
        // rounds to 1000K.
        QTest::newRow("999,999 stays in K") << "UGX" << 999999.0 << "From UGX 1000K";
        QTest::newRow("0") << "UGX" << 0.0 << "From UGX 0";
        QTest::newRow("USD 30") << "USD" << 30.0 << "From USD 30";
        // Outside UGX the price is rounded to a whole number: 29.5 becomes 30, where cutting the
        // fraction would give 29.
        QTest::newRow("USD 29.5 rounds, no truncation") << "USD" << 29.5 << "From USD 30";
        QTest::newRow("USD 2,500,000 unabbreviated") << "USD" << 2500000.0 << "From USD 2500000";
        // Only the exact code "UGX" gets the K and M steps; "ugx" is printed in full like USD.
        QTest::newRow("lower-case ugx") << "ugx" << 45000.0 << "From ugx 45000";
    }
    void formattedPrice()
    {
        QFETCH(QString, currency);
        QFETCH(double, price);
        QFETCH(QString, expected);
        // The "From" prefix is part of the record's text, so a view that adds its own would show
        // it twice.
        QCOMPARE(Service({.startingPrice = price, .currency = currency}).formattedPrice(), expected);
    }

    void builtDirectlyHasTheTableDefaults()
    {
        // Built without a provider_id, which a row could not leave out: the required-key check
        // belongs to reading, not to construction. Currency and status must match the defaults a
        // sparse row gets, so that both ways of making a record agree.
        const Service s({.id = "sample-1", .title = "Cleaning", .startingPrice = 20000});
        QCOMPARE(s.currency(), "UGX");
        QCOMPARE(s.status(), "approved");
        QCOMPARE(s.formattedPrice(), "From UGX 20K");
        QVERIFY(!s.providerName());
    }
};

// The service tests use no GUI or QML engine, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
