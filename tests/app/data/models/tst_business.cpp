// Business record: every field on both row sources, the verification and place getters, and the keys
// that are read only for their kind (images, WhatsApp, links, creation time) still failing the row.

#include "data/models/business.h"
#include "support/record_sources.h"

#include <QTest>

using namespace kavri::data;
using kavri::backend::Json;
using kavri::test::readRecord;
using kavri::test::RowSource;

namespace {

// Checks how a business row becomes a Business record. The fixture row and small hand-built rows
// are handed to readRecord once per row source, so a rule that holds on one source but not the
// other shows up as a failing data row. Each _data function fills the table that the slot of the
// same name then runs through, one call per table row. The location test skips JSON and fills
// Business::Fields itself, which leaves only the getter under test. The tests share no mutable
// state and can run in any order.
Json businessRow()
{
    return Json{{"id", "b1"},
                {"owner_id", "u1"},
                {"business_name", "Mama's Kitchen"},
                {"description", ""},
                {"logo_url", "https://x/logo.png"},
                {"cover_image_url", nullptr},
                {"website", "https://mama.example"},
                {"email", "mama@example.com"},
                {"phone", "+256700000000"},
                {"whatsapp", "+256711111111"},
                {"country", "Uganda"},
                {"city", "Kampala"},
                {"address", "Plot 4"},
                {"latitude", 0},
                {"longitude", 32.58},
                {"verified_status", "pending"},
                {"instagram", "@mama"},
                {"facebook", nullptr},
                {"telegram", ""},
                {"created_at", "not a time"},
                {"business_images", Json::array({Json{{"image_url", "https://x/1.jpg"}, {"sort_order", 1}}})}};
}

// Each row source for each named case.
template<typename Cases>
void addRows(const Cases &cases)
{
    // The source value is already in the table row when the callback runs, so the callback appends
    // only the JSON. A calling test must therefore declare its columns as source first and row
    // second, because Qt Test matches streamed values to columns by position and type.
    for (const auto &[name, row] : cases)
        kavri::test::forEachSource(name, [&](QTestData &r) { r << row; });
}

} // namespace

// Qt Test finds the private slots through the meta-object and calls them as tests, pairing a slot
// with the one named after it plus _data. Renaming one of a pair without the other leaves the test
// without its table, and the fetches then fail.
class TestBusiness : public QObject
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
        // A successful read is itself part of the check. The fixture carries an unparsable
        // created_at, a null facebook and an empty telegram, and none of these may fail the row,
        // since such keys are checked for their kind and not for their content.
        const Business b = readRecord<Business>(RowSource(source), businessRow());
        QCOMPARE(b.id(), "b1");
        QCOMPARE(b.ownerId(), "u1");
        QCOMPARE(b.businessName(), "Mama's Kitchen");
        QCOMPARE(b.description(), QString("")); // an empty text stays present
        QCOMPARE(b.logoUrl(), QStringLiteral("https://x/logo.png"));
        QVERIFY(!b.coverImageUrl());
        QCOMPARE(b.website(), QStringLiteral("https://mama.example"));
        QCOMPARE(b.email(), QStringLiteral("mama@example.com"));
        QCOMPARE(b.phone(), QStringLiteral("+256700000000"));
        QCOMPARE(b.country(), QStringLiteral("Uganda"));
        QCOMPARE(b.city(), QStringLiteral("Kampala"));
        QCOMPARE(b.address(), QStringLiteral("Plot 4"));
        QCOMPARE(b.latitude(), 0.0); // an integer coordinate reads as a real, and 0 is not none
        QCOMPARE(b.longitude(), 32.58);
        QCOMPARE(b.verifiedStatus(), "pending");
        // The fixture's status is "pending", which counts as verified here because the getter is
        // false for "unverified" alone.
        QVERIFY(b.isVerified());
        QCOMPARE(b.location(), "Kampala, Uganda");
    }

    void defaultsOfABareRow_data()
    {
        kavri::test::addSourceRows();
    }
    void defaultsOfABareRow()
    {
        QFETCH(int, source);
        // Only the two ids carry values. A null business_name is accepted and reads as the empty
        // text, whereas a null owner_id fails the row, as wrongKindsFailTheRow shows. A null image
        // list is accepted too.
        const Business b = readRecord<Business>(RowSource(source), Json{{"id", "b2"}, {"owner_id", "u2"},
                                                                        {"business_name", nullptr},
                                                                        {"business_images", nullptr}});
        QCOMPARE(b.businessName(), "");
        QVERIFY(!b.description() && !b.logoUrl() && !b.website() && !b.email() && !b.phone() && !b.address());
        QVERIFY(!b.city() && !b.country());
        // A missing coordinate must stay none. Reading it as 0 would make it equal to the real
        // latitude 0 in the full fixture.
        QVERIFY(!b.latitude() && !b.longitude());
        QCOMPARE(b.verifiedStatus(), "unverified");
        QVERIFY(!b.isVerified());
        QCOMPARE(b.location(), "");
    }

    void isVerified_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<Json>("row");
        QTest::addColumn<bool>("verified");
        const Json bare{{"id", "b"}, {"owner_id", "u"}};
        // Works on a copy of the bare row, so one case's status never leaks into the next and the
        // "absent" case really has no such key.
        const auto withStatus = [&bare](Json status) {
            Json row = bare;
            row["verified_status"] = std::move(status);
            return row;
        };
        // Null gives the same result as an absent key, because both end up with the default
        // "unverified". After that the comparison is exact: the empty text and "Unverified" both
        // differ from "unverified", so both count as verified.
        const std::tuple<const char *, Json, bool> cases[] = {
            {"absent", bare, false},
            {"null", withStatus(nullptr), false},
            {"unverified", withStatus("unverified"), false},
            {"empty text", withStatus(""), true},
            {"Unverified (case matters)", withStatus("Unverified"), true},
            {"verified", withStatus("verified"), true},
        };
        for (const auto &[name, row, verified] : cases)
            kavri::test::forEachSource(name, [&](QTestData &r) { r << row << verified; });
    }
    void isVerified()
    {
        QFETCH(int, source);
        QFETCH(Json, row);
        QFETCH(bool, verified);
        QCOMPARE(readRecord<Business>(RowSource(source), row).isVerified(), verified);
    }

    // An invalid QVariant stands for a field that is none, while QVariant("") is a valid one
    // holding empty text. The getter leaves out a none or empty part together with the separator,
    // so an empty city with "Kenya" gives "Kenya" and not ", Kenya". It doesn't trim, so a single
    // blank survives as a city.
    void location_data()
    {
        QTest::addColumn<QVariant>("city");
        QTest::addColumn<QVariant>("country");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QVariant("Gulu") << QVariant("Uganda") << "Gulu, Uganda";
        QTest::newRow("country only") << QVariant() << QVariant("Uganda") << "Uganda";
        QTest::newRow("empty city") << QVariant("") << QVariant("Kenya") << "Kenya";
        QTest::newRow("city only") << QVariant("Jinja") << QVariant("") << "Jinja";
        QTest::newRow("a blank city is kept") << QVariant(" ") << QVariant() << " ";
        QTest::newRow("neither") << QVariant() << QVariant() << "";
    }
    void location()
    {
        QFETCH(QVariant, city);
        QFETCH(QVariant, country);
        QFETCH(QString, expected);
        Business::Fields f;
        // An invalid variant must leave the field untouched. Assigning toString() unconditionally
        // would turn none into empty text, and the rows for a missing city or country would no
        // longer test none.
        if (city.isValid())
            f.city = city.toString();
        if (country.isValid())
            f.country = country.toString();
        QCOMPARE(Business(f).location(), expected);
    }

    void wrongKindsFailTheRow_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<Json>("row");
        // Starts from the two required ids, so a failure comes from the key under test and not
        // from a missing id. It can only add or replace a key, which is why the absent id is
        // written out as a whole row below.
        const auto with = [](const char *key, Json value) {
            Json row{{"id", "b"}, {"owner_id", "u"}};
            row[key] = std::move(value);
            return row;
        };
        // A text such as "0.31" is not converted for a real field, and true is not turned into a
        // status text. The image cases go down level by level: the container must be a list, each
        // element an object, and image_url a text.
        const std::pair<const char *, Json> cases[] = {
            {"id absent", Json{{"owner_id", "u"}}},
            {"owner_id null", with("owner_id", nullptr)},
            {"id a number", Json{{"id", 7}, {"owner_id", "u"}}},
            {"business_name a number", with("business_name", 5)},
            {"latitude a text", with("latitude", "0.31")},
            {"verified_status a flag", with("verified_status", true)},
            // Kept nowhere, yet still checked.
            {"image element not an object", with("business_images", Json::array({"https://x/1.jpg"}))},
            {"business_images an object", with("business_images", Json::object())},
            {"image_url a number", with("business_images", Json::array({Json{{"image_url", 1}}}))},
            {"whatsapp a number", with("whatsapp", 256700000000LL)},
            {"created_at a number", with("created_at", 5)},
            {"instagram a flag", with("instagram", false)},
            {"telegram a list", with("telegram", Json::array())},
        };
        addRows(cases);
    }
    void wrongKindsFailTheRow()
    {
        kavri::test::expectRowFails<Business>();
    }
};

// No test needs a window, so a core application without GUI is enough. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBusiness)
#include "tst_business.moc"
