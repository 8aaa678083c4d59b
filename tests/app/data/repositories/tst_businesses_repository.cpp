// BusinessesRepository over a fake backend: the directory, the owner's pages and one page on the wire,
// the create row (name and description always, the rest only when filled in, in the form's order),
// signed-out behaviour, and rows that fail the read.

#include "data/repositories/businesses_repository.h"

#include "core/app_exception.h"
#include "core/backend/backend_error.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri::data;
using kavri::AppException;
using kavri::backend::BackendError;
using kavri::backend::HttpRequest;
using kavri::backend::Json;
using kavri::test::failureOf;
using kavri::test::FakeBackend;
using kavri::test::runTask;
using kavri::test::sentBody;
using kavri::test::sentQuery;

// Lets a data row hold a complete draft as one column value, which addColumn and QFETCH pass on
// through Qt's meta-type system.
Q_DECLARE_METATYPE(kavri::data::BusinessDraft)

namespace {

// Shared by the three reads, which differ only in what follows it: filter, order and limit. The
// image rows are embedded, so no second request is needed for them.
const QString kSelect = QStringLiteral("select=*,business_images(image_url,sort_order)");

// The decoded query as "key=value&...", in the order sent.
Json businessRow(const char *id)
{
    // Contains what a successful read needs. answersThatFail breaks such rows on purpose, once
    // with a malformed image element and once by leaving out owner_id.
    return Json{{"id", id}, {"owner_id", "u-1"}, {"business_name", "Shop"},
                {"business_images", Json::array({Json{{"image_url", "https://x/1.jpg"}, {"sort_order", 0}}})}};
}

// Keeps the order of the list, so comparing the ids also shows that the repository did not sort
// the answer again.
QStringList idsOf(const QList<Business> &businesses)
{
    QStringList ids;
    for (const Business &b : businesses)
        ids << b.id();
    return ids;
}

// Chooses the repository call in reads(). The data column holds it as int and Read(read) turns it
// back, so the enum needs no meta-type declaration.
enum class Read { featured, mine, byId };

} // namespace

class TestBusinessesRepository : public QObject
{
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("query");
        // The directory has no status filter, unlike the other feeds.
        QTest::newRow("directory: every status, newest first, 30")
            << int(Read::featured) << true << kSelect + "&order=created_at.desc.nullslast&limit=30";
        QTest::newRow("directory, signed out")
            << int(Read::featured) << false << kSelect + "&order=created_at.desc.nullslast&limit=30";
        // The only one of these reads that depends on the session, as its filter takes the
        // signed-in user's id.
        QTest::newRow("own pages: by owner, no limit")
            << int(Read::mine) << true << kSelect + "&owner_id=eq.u-1&order=created_at.desc.nullslast";
        // An id matches at most one row, so neither order nor limit is sent. It runs signed out to
        // show that no session is needed.
        QTest::newRow("one page by id") << int(Read::byId) << false << kSelect + "&id=eq.b-7";
    }
    void reads()
    {
        QFETCH(int, read);
        QFETCH(bool, signedIn);
        QFETCH(QString, query);
        // A set optional starts the backend signed in as u-1; nullopt leaves it without a session.
        FakeBackend backend(signedIn ? std::optional<QString>("u-1") : std::nullopt);
        const BusinessesRepository repo(backend.client());
        QStringList ids;
        if (Read(read) == Read::byId) {
            // The single page is answered as an array too. The repository takes its element and
            // returns an optional.
            backend.fake().respondJson(200, Json::array({businessRow("b-7")}));
            const std::optional<Business> one = runTask(repo.getById("b-7"));
            QVERIFY(one);
            ids << one->id();
        } else {
            backend.fake().respondJson(200, Json::array({businessRow("b2"), businessRow("b1")}));
            ids = idsOf(runTask(Read(read) == Read::featured ? repo.getFeatured() : repo.getMyBusinesses()));
        }
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, "GET");
        QCOMPARE(sent.url.path(), "/rest/v1/businesses");
        QCOMPARE(sentQuery(sent), query);
        const QStringList expected = Read(read) == Read::byId ? QStringList{"b-7"} : QStringList{"b2", "b1"};
        QCOMPARE(ids, expected); // answer order kept
    }

    void answersThatFail()
    {
        FakeBackend backend(QStringLiteral("u-1"));
        const BusinessesRepository repo(backend.client());

        // The images are not kept, but a bad image element still fails the whole directory.
        Json bad = businessRow("b2");
        // The element is a bare string where an object with image_url and sort_order is expected.
        // The good row b1 does not save the list.
        bad["business_images"] = Json::array({"https://x/2.jpg"});
        backend.fake().respondJson(200, Json::array({businessRow("b1"), bad}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.getFeatured()));

        backend.fake().respondJson(200, Json::array({Json{{"id", "b3"}}})); // no owner_id
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.getById("b3")));

        // No match is an ordinary result, so an empty array gives nullopt and not an exception.
        backend.fake().respondJson(200, Json::array());
        QVERIFY(!runTask(repo.getById("nope")));

        backend.fake().respondJson(500, Json{{"message", "boom"}});
        QCOMPARE(failureOf<BackendError>(repo.getMyBusinesses()).status(), 500);
    }

    void signedOut()
    {
        FakeBackend backend;
        const BusinessesRepository repo(backend.client());
        QVERIFY(runTask(repo.getMyBusinesses()).isEmpty());
        // Without a user there is no owner_id for the row, so creating throws, while the owner's
        // list above is simply empty.
        const AppException error = failureOf<AppException>(repo.createBusiness({.businessName = "Shop"}));
        QCOMPARE(error.message(), "Not authenticated");
        QCOMPARE(backend.fake().requestCount(), 0);
    }

    void createBusiness_data()
    {
        QTest::addColumn<BusinessDraft>("draft");
        QTest::addColumn<QByteArray>("body");
        // The empty description is sent because name and description always go out; the other
        // texts are empty too and leave no key behind.
        QTest::newRow("name and empty description only")
            << BusinessDraft{.businessName = "Mama Ko", .description = ""}
            << QByteArray(R"({"owner_id":"u-1","business_name":"Mama Ko","description":""})");
        QTest::newRow("a few texts keep the form's order")
            << BusinessDraft{.businessName = "Shop", .description = "Fresh", .phone = "+256700", .city = "Gulu",
                             .telegram = "@shop"}
            << QByteArray(R"({"owner_id":"u-1","business_name":"Shop","description":"Fresh","phone":"+256700",)"
                          R"("city":"Gulu","telegram":"@shop"})");
        // Sixteen positional values fill the members in declaration order, each with a different
        // text, so two swapped columns would show in the body.
        QTest::newRow("every text")
            << BusinessDraft{"N", "D", "p", "w", "e", "web", "c", "co", "a", "i", "f", "y", "tt", "tw", "l", "te"}
            << QByteArray(R"({"owner_id":"u-1","business_name":"N","description":"D","phone":"p","whatsapp":"w",)"
                          R"("email":"e","website":"web","city":"c","country":"co","address":"a","instagram":"i",)"
                          R"("facebook":"f","youtube":"y","tiktok":"tt","twitter":"tw","linkedin":"l","telegram":"te"})");
    }
    void createBusiness()
    {
        QFETCH(BusinessDraft, draft);
        QFETCH(QByteArray, body);
        FakeBackend backend(QStringLiteral("u-1"));
        const BusinessesRepository repo(backend.client());
        // The answer has no business_name, yet the call succeeds: just the id is taken from it,
        // here "b-9".
        backend.fake().respondJson(201, Json{{"id", "b-9"}, {"owner_id", "u-1"}});
        QCOMPARE(runTask(repo.createBusiness(draft)), "b-9");
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, "POST");
        QCOMPARE(sent.url.path(), "/rest/v1/businesses");
        QCOMPARE(sentQuery(sent), "select=*");
        QCOMPARE(sent.header("Prefer"), "return=representation");
        // Asks for one object and not an array, matching the answer queued above.
        QCOMPARE(sent.header("Accept"), "application/vnd.pgrst.object+json");
        // The owner_id in the body comes from the session, as the draft has no field for it in
        // these rows.
        QCOMPARE(sentBody(sent), body);
    }
};

// Needs no GUI; the slots run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestBusinessesRepository)
#include "tst_businesses_repository.moc"
