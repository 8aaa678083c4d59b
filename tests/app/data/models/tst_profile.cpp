// Profile record: the reading rules on both row sources, the derived name and place, and the row it
// writes back.

#include "data/models/profile.h"
#include "support/record_sources.h"

#include <QTest>

using namespace kavri::data;
using kavri::backend::Json;
using kavri::test::readRecord;
using kavri::test::RowSource;

namespace {
// Follows a profile from its row into the record and back out to JSON. The read tests go through
// both row sources, while the name and place tests build Profile::Fields directly to isolate the
// derived texts. The fixture mixes good values with odd ones on purpose: longitude is a text and
// created_at a number, yet the row must read, because those keys are not looked at. The last test
// covers the opposite direction, where toJson() writes only part of what was read.
Json profileRow()
{
    return Json{{"id", "u1"},
                {"user_id", "u1-user"},
                {"first_name", "Amina"},
                {"last_name", "Nakato"},
                {"profile_photo", "https://x/a.jpg"},
                {"cover_photo", nullptr},
                {"bio", ""},
                {"country", "Uganda"},
                {"city", "Kampala"},
                {"address", "Plot 4"},
                {"latitude", 0.31},
                {"longitude", "not read"},
                {"rating", 4},
                {"review_count", 12},
                {"verification_level", 2},
                {"seller_offerings", Json::array({"products", "services", 3, nullptr})},
                {"member_since", "2024-01-02T03:04:05Z"},
                {"created_at", 17},
                {"updated_at", nullptr}};
}


// Comparing the serialized text also pins the order of the keys and shows both sides readably when
// a check fails.
QByteArray js(const Json &json)
{
    return kavri::backend::dumpJson(json);
}
} // namespace

// Needs Q_OBJECT so that Qt Test can discover the private slots. Each _data slot supplies the
// table for the test it is named after, and toJson runs once without one.
class TestProfile : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryField_data() { kavri::test::addSourceRows(); }
    void readsEveryField()
    {
        QFETCH(int, source);
        // The read succeeds only if the wrong kinds under longitude and created_at are ignored. If
        // either key is ever read with a kind check, this fixture fails here.
        const Profile p = readRecord<Profile>(RowSource(source), profileRow());
        QCOMPARE(p.id(), "u1");
        QCOMPARE(p.userId(), "u1-user");
        QCOMPARE(p.firstName(), QStringLiteral("Amina"));
        QCOMPARE(p.lastName(), QStringLiteral("Nakato"));
        QCOMPARE(p.profilePhoto(), QStringLiteral("https://x/a.jpg"));
        QVERIFY(!p.coverPhoto());
        QCOMPARE(p.bio(), QStringLiteral("")); // an empty text stays, it is not none
        QCOMPARE(p.country(), QStringLiteral("Uganda"));
        QCOMPARE(p.city(), QStringLiteral("Kampala"));
        QCOMPARE(p.address(), QStringLiteral("Plot 4"));
        // The row holds the integer 4, which a real field accepts. The reverse is refused:
        // review_count 2.0 fails the row.
        QCOMPARE(p.rating(), 4.0);
        QCOMPARE(p.reviewCount(), 12);
        QCOMPARE(p.verificationLevel(), 2);
        // The number and the null are skipped, the texts kept in order.
        QCOMPARE(p.sellerOfferings(), (QStringList{"products", "services"}));
        QCOMPARE(p.displayName(), "Amina Nakato");
        QCOMPARE(p.location(), "Kampala, Uganda");
    }

    void idsAndDefaults_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("userId");
        // A missing or null user_id takes the value of id, so {"id": "u7"} gives "u7" for both. An
        // empty user_id is a given value and is kept, so the fallback depends on none and not on
        // emptiness. Without an id both are empty, and the row still reads.
        const std::tuple<const char *, Json, const char *, const char *> cases[] = {
            {"no user_id", Json{{"id", "u7"}}, "u7", "u7"},
            {"null user_id", Json{{"id", "u7"}, {"user_id", nullptr}}, "u7", "u7"},
            {"empty user_id stays", Json{{"id", "u7"}, {"user_id", ""}}, "u7", ""},
            {"no id", Json::object(), "", ""},
        };
        for (const auto &[name, row, id, userId] : cases)
            kavri::test::forEachSource(name, [&](QTestData &r) { r << row << id << userId; });
    }
    void idsAndDefaults()
    {
        QFETCH(int, source);
        QFETCH(Json, row);
        QFETCH(QString, id);
        QFETCH(QString, userId);
        const Profile p = readRecord<Profile>(RowSource(source), row);
        QCOMPARE(p.id(), id);
        QCOMPARE(p.userId(), userId);
        // These checks are shared by all the cases above, so a new case may set only id and
        // user_id.
        QVERIFY(!p.firstName() && !p.lastName() && !p.profilePhoto() && !p.coverPhoto() && !p.bio());
        QVERIFY(!p.country() && !p.city() && !p.address());
        QCOMPARE(p.rating(), 0.0);
        QCOMPARE(p.reviewCount(), 0);
        QCOMPARE(p.verificationLevel(), 0);
        QVERIFY(p.sellerOfferings().isEmpty());
        // With neither name given, the getter supplies a fixed text, so a caller never has to deal
        // with an empty display name.
        QCOMPARE(p.displayName(), "KAVRI User");
        QCOMPARE(p.location(), "");
    }

    void toleratedValues_data() { kavri::test::addSourceRows(); }
    void toleratedValues()
    {
        QFETCH(int, source);
        const RowSource s = RowSource(source);
        // member_since is only checked for its kind: an unparsable text is fine.
        QCOMPARE(readRecord<Profile>(s, Json{{"id", "u1"}, {"member_since", "long ago"}}).id(), "u1");
        // A null list reads like an empty one. Elements that are not texts are skipped one by one,
        // so a list without any text also ends up empty and doesn't fail the row.
        QVERIFY(readRecord<Profile>(s, Json{{"seller_offerings", nullptr}}).sellerOfferings().isEmpty());
        QVERIFY(readRecord<Profile>(s, Json{{"seller_offerings", Json::array({1, true, Json::object()})}})
                    .sellerOfferings()
                    .isEmpty());
        QCOMPARE(readRecord<Profile>(s, Json{{"rating", 3.5}}).rating(), 3.5);
    }

    void wrongKindsFailTheRow_data()
    {
        // Leniency stops at the elements: seller_offerings itself must be a list, so an object or
        // a single text fails even if it contains a usable value. member_since fails as a number
        // although "long ago" passes, because only its kind matters. The last case replaces the
        // entire row, which has to be an object.
        kavri::test::addRowCases({
            {"id a number", Json{{"id", 1}}},
            {"user_id a number", Json{{"id", "u1"}, {"user_id", 7}}},
            {"first_name a number", Json{{"first_name", 3}}},
            {"city a list", Json{{"city", Json::array()}}},
            {"rating a text", Json{{"rating", "4"}}},
            {"review_count 2.0", Json{{"review_count", 2.0}}},
            {"verification_level true", Json{{"verification_level", true}}},
            {"seller_offerings an object", Json{{"seller_offerings", Json{{"a", "products"}}}}},
            {"seller_offerings a text", Json{{"seller_offerings", "products"}}},
            {"member_since a number", Json{{"member_since", 5}}},
            {"the row a list", Json::array()},
        });
    }
    void wrongKindsFailTheRow()
    {
        kavri::test::expectRowFails<Profile>();
    }

    // The non-empty parts are joined with one blank, the result is trimmed, and only then is the
    // fallback chosen. That order matters for the last row: "  " is not empty, but nothing is left
    // of it after trimming, so "KAVRI User" must appear.
    void displayName_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("last");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QVariant("Amina") << QVariant("Nakato") << "Amina Nakato";
        QTest::newRow("first only") << QVariant("Amina") << QVariant() << "Amina";
        QTest::newRow("last only") << QVariant() << QVariant("Nakato") << "Nakato";
        QTest::newRow("empty first") << QVariant("") << QVariant("Nakato") << "Nakato";
        QTest::newRow("outer blanks trimmed") << QVariant("  Amina") << QVariant("Nakato ") << "Amina Nakato";
        QTest::newRow("both null") << QVariant() << QVariant() << "KAVRI User";
        QTest::newRow("both empty") << QVariant("") << QVariant("") << "KAVRI User";
        QTest::newRow("blanks only") << QVariant("  ") << QVariant() << "KAVRI User";
    }
    void displayName()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, last);
        QFETCH(QString, expected);
        Profile::Fields f;
        // Only a valid variant sets the field, which keeps "both null" a different case from "both
        // empty" although both expect the same text.
        if (first.isValid())
            f.firstName = first.toString();
        if (last.isValid())
            f.lastName = last.toString();
        QCOMPARE(Profile(f).displayName(), expected);
    }

    // Only empty or none parts are dropped, and unlike displayName() nothing is trimmed. A city of
    // one blank therefore keeps its place and its separator, giving " , Uganda".
    void location_data()
    {
        QTest::addColumn<QVariant>("city");
        QTest::addColumn<QVariant>("country");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QVariant("Kampala") << QVariant("Uganda") << "Kampala, Uganda";
        QTest::newRow("country only") << QVariant() << QVariant("Uganda") << "Uganda";
        QTest::newRow("empty city") << QVariant("") << QVariant("Uganda") << "Uganda";
        QTest::newRow("city only") << QVariant("Kampala") << QVariant() << "Kampala";
        QTest::newRow("a blank city is kept") << QVariant(" ") << QVariant("Uganda") << " , Uganda";
        QTest::newRow("neither") << QVariant() << QVariant("") << "";
    }
    void location()
    {
        QFETCH(QVariant, city);
        QFETCH(QVariant, country);
        QFETCH(QString, expected);
        Profile::Fields f;
        // Leaves the field as none for an invalid variant. An empty text is assigned, so the
        // getter has to handle both forms of a missing part.
        if (city.isValid())
            f.city = city.toString();
        if (country.isValid())
            f.country = country.toString();
        QCOMPARE(Profile(f).location(), expected);
    }

    void toJson()
    {
        // Only the given optional fields, after id and user_id.
        const Profile firstOnly({.id = "u1", .userId = "u1", .firstName = "Amina"});
        // Fields that are none are left out altogether and not written as null, so the written row
        // says nothing about them.
        QCOMPARE(js(firstOnly.toJson()), QByteArray(R"({"id":"u1","user_id":"u1","first_name":"Amina"})"));

        // Every written key in its order (the row's own order differs); an empty text is written;
        // rating, counts, level and offerings never are.
        const Profile read = Profile::fromJson(Json{{"address", "Plot 4"},
                                                    {"city", "Kampala"},
                                                    {"country", "Uganda"},
                                                    {"bio", ""},
                                                    {"cover_photo", "c.jpg"},
                                                    {"profile_photo", "p.jpg"},
                                                    {"last_name", "Nakato"},
                                                    {"first_name", "Amina"},
                                                    {"user_id", "u2"},
                                                    {"id", "u1"},
                                                    {"rating", 4.5},
                                                    {"review_count", 3},
                                                    {"verification_level", 1},
                                                    {"seller_offerings", Json::array({"products"})}});
        // The input lists its keys in nearly the reverse order, so the expected text proves that
        // toJson() sets its own order and doesn't echo the row. The empty bio must appear because
        // it is present, in contrast to the omitted none fields above. A row written this way
        // reads back without its rating, review count, level and offerings.
        QCOMPARE(js(read.toJson()),
                 QByteArray(R"({"id":"u1","user_id":"u2","first_name":"Amina","last_name":"Nakato",)"
                            R"("profile_photo":"p.jpg","cover_photo":"c.jpg","bio":"","country":"Uganda",)"
                            R"("city":"Kampala","address":"Plot 4"})"));
    }
};

// Runs without a GUI application. The moc output has to be included below the class, since the
// class lives in this source and not in a header.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
