// Review record and what reviews are about: stored forms of the entity types, the rating as a real,
// the embedded reviewer, and the required ids that are read only for their kind.

#include "data/models/review.h"
#include "support/record_sources.h"

#include <QTest>

using namespace kavri::data;
using kavri::backend::Json;
using kavri::test::readRecord;
using kavri::test::RowSource;

namespace {

// The base row for the cases below. Its entity_type matches none of the stored forms and must
// still read, since that key is checked only for being text. The time carries an offset so that
// conversion to UTC is exercised.
Json reviewRow()
{
    return Json{{"id", "r1"},
                {"reviewer_id", "u1"},
                {"entity_type", "anything goes"},
                {"entity_id", "p1"},
                {"rating", 4},
                {"comment", "Fast delivery"},
                {"created_at", "2025-03-04T10:00:00+03:00"},
                {"reviewer", Json{{"first_name", "Ana"}, {"last_name", "Obi"}, {"profile_photo", "https://x/a.jpg"}}}};
}

// Starts from a new reviewRow() on each call, so one changed key is the only difference from a row
// known to read.
Json withKey(const char *key, Json value)
{
    return kavri::test::withKey(reviewRow(), key, std::move(value));
}

// Removes the key altogether, which is a separate case from a null value made with withKey.
Json withoutKey(const char *key)
{
    return kavri::test::withoutKey(reviewRow(), key);
}

} // namespace

class TestReview : public QObject
{
    Q_OBJECT
private slots:
    // Pins both forms of each entity type: the text that is stored and the number of the
    // enumerator.
    void entityTypes_data()
    {
        QTest::addColumn<ReviewEntityType>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("position");
        QTest::newRow("product") << ReviewEntityType::product << "product" << 0;
        QTest::newRow("service") << ReviewEntityType::service << "service" << 1;
        QTest::newRow("business") << ReviewEntityType::business << "business" << 2;
        // Here the stored form differs from the enumerator's name, so the text cannot simply be
        // taken from the identifier.
        QTest::newRow("propertyBroker") << ReviewEntityType::propertyBroker << "property_broker" << 3;
        QTest::newRow("shop") << ReviewEntityType::shop << "shop" << 4;
    }
    void entityTypes()
    {
        QFETCH(ReviewEntityType, type);
        QFETCH(QString, stored);
        QFETCH(int, position);
        QCOMPARE(ReviewEntityTypeX::storedName(type), stored);
        // Inserting or reordering enumerators changes these numbers and fails here, even if the
        // stored names stay right.
        QCOMPARE(int(type), position); // declaration order
    }

    void readsEveryField_data()
    {
        kavri::test::addSourceRows();
    }
    void readsEveryField()
    {
        QFETCH(int, source);
        const RowSource s = RowSource(source);
        const Review r = readRecord<Review>(s, reviewRow());
        QCOMPARE(r.id(), "r1");
        QCOMPARE(r.rating(), 4.0); // an integer rating reads as a real
        QCOMPARE(r.comment(), QStringLiteral("Fast delivery"));
        // 10:00 at +03:00 is 07:00 UTC. QDateTime compares the moments, so the check holds
        // whichever zone the record keeps.
        QCOMPARE(r.createdAt(), QDateTime(QDate(2025, 3, 4), QTime(7, 0), Qt::UTC));
        QCOMPARE(r.reviewerName(), QStringLiteral("Ana Obi"));
        QCOMPARE(r.reviewerPhoto(), QStringLiteral("https://x/a.jpg"));
        // The fraction survives: 3.5 is neither rounded nor cut to an integer.
        QCOMPARE(readRecord<Review>(s, withKey("rating", 3.5)).rating(), 3.5);
    }

    void defaults_data()
    {
        kavri::test::addSourceRows();
    }
    void defaults()
    {
        QFETCH(int, source);
        const RowSource s = RowSource(source);
        // Only the three ids are required. A missing entity_type is accepted, and text that is no
        // date gives an invalid createdAt instead of failing the row.
        const Review bare = readRecord<Review>(s, Json{{"id", "r2"}, {"reviewer_id", "u2"}, {"entity_id", "s1"},
                                                       {"reviewer", nullptr}, {"created_at", "recently"}});
        QCOMPARE(bare.rating(), 0.0);
        QVERIFY(!bare.comment());
        QVERIFY(!bare.createdAt().isValid());
        QVERIFY(!bare.reviewerName()); // none without a reviewer object
        QVERIFY(!bare.reviewerPhoto());

        // Once the reviewer object exists, null and empty name parts join to an empty text; only a
        // missing or null reviewer gives none.
        const Review unnamed = readRecord<Review>(s, withKey("reviewer", Json{{"first_name", nullptr}, {"last_name", ""}}));
        QCOMPARE(unnamed.reviewerName(), QStringLiteral("")); // the empty text, not none
        QCOMPARE(readRecord<Review>(s, withKey("comment", "")).comment(), QStringLiteral(""));
    }

    void wrongKindsFailTheRow_data()
    {
        // Declares no columns itself, unlike entityTypes_data, since addRowCases prepares the
        // whole table. The reviewer_id and entity_id cases matter because no getter is compared
        // for them: a failing row is the only sign that they are read. Wrong kinds within the
        // reviewer object fail the whole review too.
        kavri::test::addRowCases({
            {"id absent", withoutKey("id")},
            {"reviewer_id absent", withoutKey("reviewer_id")},
            {"reviewer_id null", withKey("reviewer_id", nullptr)},
            {"entity_id absent", withoutKey("entity_id")},
            {"entity_type a number", withKey("entity_type", 1)},
            {"rating a text", withKey("rating", "4")},
            {"comment a number", withKey("comment", 5)},
            {"created_at a number", withKey("created_at", 5)},
            {"reviewer a text", withKey("reviewer", "Ana")},
            {"reviewer photo a number", withKey("reviewer", Json{{"profile_photo", 1}})},
            {"reviewer last_name a flag", withKey("reviewer", Json{{"last_name", true}})},
        });
    }
    void wrongKindsFailTheRow()
    {
        // Uses the columns filled by addRowCases, so the two helpers have to stay in step.
        kavri::test::expectRowFails<Review>();
    }
};

QTEST_GUILESS_MAIN(TestReview)
#include "tst_review.moc"
