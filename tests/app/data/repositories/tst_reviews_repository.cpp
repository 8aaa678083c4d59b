// ReviewsRepository over a fake backend: the newest reviews of one thing on the wire (entity types as
// stored, the default and the pages' limit), reading them, and a new review stored and read back with
// its reviewer.

#include "data/repositories/reviews_repository.h"

#include "core/app_exception.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri::data;
using kavri::AppException;
using kavri::backend::HttpRequest;
using kavri::backend::Json;
using kavri::test::failureOf;
using kavri::test::FakeBackend;
using kavri::test::runTask;
using kavri::test::sentBody;
using kavri::test::sentQuery;

namespace {

// The reads put their filters after this select clause, while createReview expects it as the whole
// query. Asking for the same reviewer embed in both places means a new review can be read by the
// same rules as a listed one.
const QString kSelect = QStringLiteral("select=*,reviewer:profiles(first_name,last_name,profile_photo)");

// Builds a row as the reviews table would return it, with a null comment and a null photo to
// exercise the nullable fields. The rating is a Json value so that a test can pass a whole number
// or a fraction. The entity stays product p-1 whatever a test asks for, so these rows prove
// nothing about the entity filter; the query string does that.
Json reviewRow(const char *id, Json rating)
{
    return Json{{"id", id},          {"reviewer_id", "u-2"}, {"entity_type", "product"}, {"entity_id", "p-1"},
                {"rating", rating},  {"comment", nullptr},   {"created_at", "2025-03-04T10:00:00Z"},
                {"reviewer", Json{{"first_name", "Ana"}, {"last_name", "Obi"}, {"profile_photo", nullptr}}}};
}

} // namespace

class TestReviewsRepository : public QObject
{
    Q_OBJECT
private slots:
    void getForEntity_data()
    {
        QTest::addColumn<ReviewEntityType>("type");
        QTest::addColumn<QString>("entityId");
        QTest::addColumn<int>("limit"); // 0: the default
        QTest::addColumn<QString>("query");
        // With 0 the test leaves the limit argument out, so limit=20 has to come from the
        // repository itself.
        QTest::newRow("a listing, default limit")
            << ReviewEntityType::product << "p-1" << 0
            << kSelect + "&entity_type=eq.product&entity_id=eq.p-1&order=created_at.desc.nullslast&limit=20";
        // The enumerator is propertyBroker but the stored type is property_broker, so the wire
        // name cannot be taken from the C++ spelling.
        QTest::newRow("a property's broker, by the property's id")
            << ReviewEntityType::propertyBroker << "prop-7" << 5
            << kSelect + "&entity_type=eq.property_broker&entity_id=eq.prop-7&order=created_at.desc.nullslast&limit=5";
        QTest::newRow("a business page")
            << ReviewEntityType::business << "b-1" << 5
            << kSelect + "&entity_type=eq.business&entity_id=eq.b-1&order=created_at.desc.nullslast&limit=5";
    }
    void getForEntity()
    {
        QFETCH(ReviewEntityType, type);
        QFETCH(QString, entityId);
        QFETCH(int, limit);
        QFETCH(QString, query);
        FakeBackend backend; // reading reviews needs nobody signed in
        const ReviewsRepository repo(backend.client());
        // r2 stands before r1 on purpose: the result has to keep the order of the answer, not sort
        // by id.
        backend.fake().respondJson(200, Json::array({reviewRow("r2", 4), reviewRow("r1", 3.5)}));
        const QList<Review> reviews =
            runTask(limit ? repo.getForEntity(type, entityId, limit) : repo.getForEntity(type, entityId));
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, "GET");
        QCOMPARE(sent.url.path(), "/rest/v1/reviews");
        QCOMPARE(sentQuery(sent), query);
        QCOMPARE(reviews.size(), 2);
        QCOMPARE(reviews[0].id(), "r2");
        // The row carries the integer 4 and the next one 3.5; both must come out as doubles, since
        // JSON does not keep the two number forms apart for the reader.
        QCOMPARE(reviews[0].rating(), 4.0);
        QCOMPARE(reviews[1].rating(), 3.5);
    }

    // A list is read whole or not at all: the good row r1 comes first, yet the call throws instead
    // of returning it alone.
    void aRowWithoutReviewerFailsTheList()
    {
        FakeBackend backend;
        const ReviewsRepository repo(backend.client());
        Json anonymous = reviewRow("r2", 5);
        // The key is removed rather than set to null, and the embedded reviewer object stays, so
        // the missing reviewer_id alone causes the failure.
        anonymous.erase("reviewer_id");
        backend.fake().respondJson(200, Json::array({reviewRow("r1", 4), anonymous}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.getForEntity(ReviewEntityType::service, "s-1", 5)));
    }

    void createReview_data()
    {
        // An invalid QVariant stands for no comment and QVariant("") for an empty one. A plain
        // QString column would blur the two cases, which differ on the wire: no key against
        // "comment":"".
        QTest::addColumn<QVariant>("comment");
        // Compared byte for byte, so key order counts, and so does the rating's form: the test
        // passes 4 and the body must say 4.0.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("with a comment")
            << QVariant("Great")
            << QByteArray(R"({"reviewer_id":"u-1","entity_type":"service","entity_id":"s-1","rating":4.0,"comment":"Great"})");
        QTest::newRow("no comment, no key")
            << QVariant() << QByteArray(R"({"reviewer_id":"u-1","entity_type":"service","entity_id":"s-1","rating":4.0})");
        QTest::newRow("an empty comment is a comment")
            << QVariant("")
            << QByteArray(R"({"reviewer_id":"u-1","entity_type":"service","entity_id":"s-1","rating":4.0,"comment":""})");
    }
    void createReview()
    {
        QFETCH(QVariant, comment);
        QFETCH(QByteArray, body);
        // createReview is given no user, so the u-1 in the expected reviewer_id can only come from
        // this signed-in session.
        FakeBackend backend(QStringLiteral("u-1"));
        const ReviewsRepository repo(backend.client());
        Json stored = reviewRow("r-9", 4);
        stored["reviewer_id"] = "u-1";
        stored["reviewer"] = Json{{"first_name", "Zed"}, {"last_name", "Mukasa"}, {"profile_photo", "https://x/z.jpg"}};
        // The answer is a single object, not an array, in line with the Accept header checked
        // below.
        backend.fake().respondJson(201, stored);
        const std::optional<QString> text = comment.isValid() ? std::optional(comment.toString()) : std::nullopt;
        const Review review = runTask(repo.createReview(ReviewEntityType::service, "s-1", 4, text));
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, "POST");
        QCOMPARE(sent.url.path(), "/rest/v1/reviews");
        QCOMPARE(sentQuery(sent), kSelect); // read back with the reviewer embed
        // This header asks PostgREST to return the inserted row; without it there would be no body
        // to build the Review from.
        QCOMPARE(sent.header("Prefer"), "return=representation");
        QCOMPARE(sent.header("Accept"), "application/vnd.pgrst.object+json");
        QCOMPARE(sentBody(sent), body);
        QCOMPARE(review.id(), "r-9");
        QCOMPARE(review.reviewerName(), QStringLiteral("Zed Mukasa"));
        QCOMPARE(review.reviewerPhoto(), QStringLiteral("https://x/z.jpg"));
    }

    // Without a session the call fails before anything reaches the wire, so the request count
    // stays at 0 and no answer needs to be prepared.
    void createReviewSignedOut()
    {
        FakeBackend backend;
        const ReviewsRepository repo(backend.client());
        const AppException error =
            failureOf<AppException>(repo.createReview(ReviewEntityType::product, "p-1", 5, QStringLiteral("Nice")));
        QCOMPARE(error.message(), "Not authenticated");
        QCOMPARE(backend.fake().requestCount(), 0);
    }
};

// Runs under QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestReviewsRepository)
#include "tst_reviews_repository.moc"
