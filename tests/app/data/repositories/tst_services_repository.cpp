// ServicesRepository against a fake backend: what each operation sends (query items in order, bodies
// with their key order), signed-out behaviour, and how answers are read.

#include "core/app_exception.h"
#include "core/backend/backend_error.h"
#include "data/repositories/services_repository.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

#include <functional>

using namespace kavri::data;
using kavri::AppException;
using kavri::backend::BackendError;
using kavri::backend::dumpJson;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::FakeBackend;
using kavri::test::failureOf;
using kavri::test::runTask;
using kavri::test::sentPath;

using Items = QList<QPair<QString, QString>>;
using Call = std::function<void(ServicesRepository &)>;
// Test data columns keep their values in Qt's meta-type system, so the std::function type is
// declared to it here. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Call)

namespace {
// The exact select text expected of the reads, with images, packages and provider embedded.
// createService is checked against a plain * instead, because only the new id is taken from its
// answer.
const QString kSelect = QStringLiteral(
    "*,service_images(image_url,sort_order),service_packages(*),"
    "provider:profiles(first_name,last_name,profile_photo,verification_level,rating)");

// A row with one package whose service_id matches the row's own id. The provider has only its
// names, so reading must cope with absent photo, verification level and rating.
Json serviceRow(const char *id)
{
    return Json{{"id", id},
                {"provider_id", "user-1"},
                {"title", "Plumbing"},
                {"service_packages", Json::array({Json{{"id", "k1"}, {"service_id", id}, {"package_name", "Basic"}}})},
                {"provider", Json{{"first_name", "Joseph"}, {"last_name", "Okello"}}}};
}

// An empty list suits each read under test, getById included, which takes it as nothing found. The
// query can then be checked without any row to parse.
HttpResponse emptyList(const HttpRequest &)
{
    return HttpResponse{200, {}, "[]"};
}
} // namespace

class TestServicesRepository : public QObject
{
    Q_OBJECT
private slots:
    void readsSendTheirQuery_data()
    {
        // Each Call runs its task to the end and drops the result, so reads with different return
        // types fit in one column.
        QTest::addColumn<Call>("call");
        QTest::addColumn<Items>("items");
        // The shared items are written once and placed by position in each row, because the
        // comparison covers their order too.
        const QPair<QString, QString> select{"select", kSelect};
        const QPair<QString, QString> approved{"status", "eq.approved"};
        const QPair<QString, QString> newestFirst{"order", "created_at.desc.nullslast"};
        QTest::newRow("getFeatured") << Call([](ServicesRepository &r) { runTask(r.getFeatured()); })
                                     << Items{select, approved, newestFirst, {"limit", "8"}};
        // There is no status filter here, unlike in getFeatured and search, so owners also see
        // services that are not approved. The id in the provider filter is the signed-in user's.
        QTest::newRow("getMyServices: every status, newest first")
            << Call([](ServicesRepository &r) { runTask(r.getMyServices()); })
            << Items{select, {"provider_id", "eq.user-1"}, newestFirst};
        QTest::newRow("getById") << Call([](ServicesRepository &r) { runTask(r.getById("s1")); })
                                 << Items{select, {"id", "eq.s1"}};
        // The pattern has a % on both sides, so Plumb matches anywhere in the title, and the
        // result is capped at 30.
        QTest::newRow("search: no order clause")
            << Call([](ServicesRepository &r) { runTask(r.search("Plumb")); })
            << Items{select, approved, {"title", "ilike.%Plumb%"}, {"limit", "30"}};
        // Empty text is not a special case: it leaves ilike.%%, which matches any title that is
        // not null, and the request is still sent.
        QTest::newRow("search: empty query matches everything")
            << Call([](ServicesRepository &r) { runTask(r.search("")); })
            << Items{select, approved, {"title", "ilike.%%"}, {"limit", "30"}};
        // The & and = must be encoded in the URL. Otherwise the typed limit=1 would break off as
        // an item of its own, ahead of the real limit of 30.
        QTest::newRow("search: typed text stays one filter")
            << Call([](ServicesRepository &r) { runTask(r.search("50%_off&limit=1")); })
            << Items{select, approved, {"title", "ilike.%50%_off&limit=1%"}, {"limit", "30"}};
    }
    void readsSendTheirQuery()
    {
        QFETCH(Call, call);
        QFETCH(Items, items);
        // getMyServices needs a session, because signed out it sends nothing and the request count
        // would be 0. The other reads simply run with the same user.
        FakeBackend backend(QStringLiteral("user-1"));
        backend.fake().setHandler(emptyList);
        ServicesRepository repo(backend.client());
        call(repo);
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sentPath(sent), FakeBackend::restTable("services"));
        QCOMPARE(kavri::test::queryItems(sent.url), items);
    }

    void createServiceSendsOneOrderedRow_data()
    {
        // As a QVariant the column can tell a null area (invalid) from an empty one (valid, "").
        // The first leaves the key out of the body, the second sends it.
        QTest::addColumn<QVariant>("serviceArea");
        QTest::addColumn<QString>("body");
        // The caller passes neither provider_id nor status: the repository adds the session's user
        // and "approved". The price goes in as 45000 and is written as 45000.0.
        QTest::newRow("with an area") << QVariant("Kampala")
            << R"({"provider_id":"user-1","title":"Plumbing","description":"Pipes","starting_price":45000.0,)"
               R"("currency":"UGX","category_id":4,"service_area":"Kampala","status":"approved"})";
        QTest::newRow("null area: no key at all") << QVariant()
            << R"({"provider_id":"user-1","title":"Plumbing","description":"Pipes","starting_price":45000.0,)"
               R"("currency":"UGX","category_id":4,"status":"approved"})";
        QTest::newRow("empty area is still sent") << QVariant("")
            << R"({"provider_id":"user-1","title":"Plumbing","description":"Pipes","starting_price":45000.0,)"
               R"("currency":"UGX","category_id":4,"service_area":"","status":"approved"})";
    }
    void createServiceSendsOneOrderedRow()
    {
        QFETCH(QVariant, serviceArea);
        QFETCH(QString, body);
        FakeBackend backend(QStringLiteral("user-1"));
        // The answer has just these two keys, so createService may not depend on title, price or
        // other columns coming back.
        backend.fake().respondJson(201, Json{{"id", "s9"}, {"provider_id", "user-1"}});
        ServicesRepository repo(backend.client());
        const std::optional<QString> area = serviceArea.isValid() ? std::optional(serviceArea.toString()) : std::nullopt;
        QCOMPARE(runTask(repo.createService("Plumbing", "Pipes", "UGX", 45000, 4, area)), "s9");

        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sentPath(sent), FakeBackend::restTable("services"));
        // The extra parentheses are needed because the preprocessor does not treat braces as
        // grouping and would split the macro's arguments at the commas.
        QCOMPARE(kavri::test::queryItems(sent.url), (Items{{"select", "*"}}));
        // Only containment is checked, so further preferences may share the header without
        // breaking the test.
        QVERIFY(sent.header("Prefer").contains("return=representation"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
        // A text comparison rather than a parsed one, since parsing could hide a change in key
        // order or number format.
        QCOMPARE(QString::fromUtf8(sent.body), body);
    }

    void updateServiceSetsTheGivenColumns()
    {
        FakeBackend backend(QStringLiteral("user-1"));
        // A 204 has no body, so the update must succeed without trying to read a row back.
        backend.fake().respond(HttpResponse{204, {}, {}});
        ServicesRepository repo(backend.client());
        // The null description has to travel as a JSON null, which clears the column. This differs
        // from createService, where a null area drops the key.
        const Json changes{{"title", "Pipes & drains"}, {"description", nullptr}, {"starting_price", 50000.0}};
        runTask(repo.updateService("s1", changes));

        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("PATCH"));
        QCOMPARE(sentPath(sent), FakeBackend::restTable("services"));
        // This filter confines the PATCH to one row; PostgREST applies an update without filters
        // to the whole table.
        QCOMPARE(kavri::test::queryItems(sent.url), (Items{{"id", "eq.s1"}}));
        QCOMPARE(QString::fromUtf8(sent.body), QString::fromUtf8(dumpJson(changes)));
    }

    // The two operations answer a missing session differently: reading one's own services gives an
    // empty list, creating one throws. Neither sends a request, so the count at the end covers
    // both.
    void signedOutSendsNothing()
    {
        FakeBackend backend;
        ServicesRepository repo(backend.client());
        QVERIFY(runTask(repo.getMyServices()).isEmpty());
        const AppException error = failureOf<AppException>(repo.createService("T", "D", "UGX", 1, 1, std::nullopt));
        QCOMPARE(error.message(), "Not authenticated");
        QCOMPARE(backend.fake().requestCount(), 0);
    }

    void readsTheAnswer()
    {
        FakeBackend backend(QStringLiteral("user-1"));
        ServicesRepository repo(backend.client());

        // Each answer is queued just before the call that consumes it, so the order of these steps
        // matters.
        backend.fake().respondJson(200, Json::array({serviceRow("s1"), serviceRow("s2")}));
        const QList<Service> featured = runTask(repo.getFeatured());
        QCOMPARE(featured.size(), 2);
        QCOMPARE(featured.at(1).id(), "s2"); // the backend's order
        // The display name is first_name and last_name joined by one space.
        QCOMPARE(featured.at(0).providerName(), QStringLiteral("Joseph Okello"));
        QCOMPARE(featured.at(0).packages().constFirst().packageName(), "Basic");

        // The lookup by id still receives an array, here of one row, and takes its single element.
        backend.fake().respondJson(200, Json::array({serviceRow("s1")}));
        const std::optional<Service> one = runTask(repo.getById("s1"));
        QVERIFY(one);
        QCOMPARE(one->title(), "Plumbing");

        // An empty array is a normal answer for an unknown id and gives an empty optional, not an
        // exception.
        backend.fake().respondJson(200, Json::array());
        QVERIFY(!runTask(repo.getById("missing")));
    }

    void failuresReachTheCaller()
    {
        FakeBackend backend(QStringLiteral("user-1"));
        ServicesRepository repo(backend.client());

        // One package without its service id fails the whole list, not just its row.
        Json bad = serviceRow("s2");
        // Only the nested package is damaged; the row's own columns stay valid, so the error has
        // to come up from the embedded list.
        bad["service_packages"][0].erase("service_id");
        backend.fake().respondJson(200, Json::array({serviceRow("s1"), bad}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.search("Plumb")));

        // Here the key is present but null, and a null provider_id is rejected as well.
        backend.fake().respondJson(200, Json::array({Json{{"id", "s3"}, {"provider_id", nullptr}}}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.getById("s3")));

        // An error answer must not look like an empty list, which is what getMyServices returns
        // when signed out.
        backend.fake().respondJson(500, Json{{"message", "boom"}, {"code", "XX000"}});
        QCOMPARE(failureOf<BackendError>(repo.getMyServices()).message(), "boom");

        // The code from the error body is kept beside the message, so callers can branch on it
        // without matching text.
        backend.fake().respondJson(409, Json{{"message", "duplicate"}, {"code", "23505"}});
        QCOMPARE(failureOf<BackendError>(repo.createService("T", "D", "UGX", 1, 1, std::nullopt)).code(), "23505");

        // The status reports success, but the id is the number 9 instead of a string, so the call
        // fails rather than converting it.
        backend.fake().respondJson(201, Json{{"id", 9}});
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.createService("T", "D", "UGX", 1, 1, std::nullopt)));
    }
};

// Provides main() with a QCoreApplication, which is enough because nothing here opens a window.
QTEST_GUILESS_MAIN(TestServicesRepository)
#include "tst_services_repository.moc"
