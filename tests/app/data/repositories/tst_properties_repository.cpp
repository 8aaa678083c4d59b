// PropertiesRepository against a fake backend: what each operation sends (query items in order, bodies
// with their key order), signed-out behaviour, and how answers are read.

#include "core/app_exception.h"
#include "core/backend/backend_error.h"
#include "data/repositories/properties_repository.h"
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
using Call = std::function<void(PropertiesRepository &)>;
// Lets a test table hold a Call, as Qt Test keeps column values by their metatype. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(Call)

namespace {
// Asks for every column of the property plus two embedded tables. The prefix "broker:" renames the
// embedded profile, so the answer holds it under the key broker, as propertyRow does.
const QString kSelect = QStringLiteral(
    "*,property_images(image_url,sort_order),"
    "broker:profiles(first_name,last_name,profile_photo,verification_level,rating)");

// A row that can be read in full. It names no currency, and the broker's last name is null, to
// show how the model fills in or leaves out such values.
Json propertyRow(const char *id)
{
    return Json{{"id", id}, {"broker_id", "user-1"}, {"title", "Flat"}, {"price", 85000}, {"bedrooms", 2},
                {"broker", Json{{"first_name", "Grace"}, {"last_name", nullptr}}}};
}

// Answers any number of requests with an empty list, which each of the reads in the table accepts
// as a valid result.
HttpResponse emptyList(const HttpRequest &)
{
    return HttpResponse{200, {}, "[]"};
}
} // namespace

// The tests with a matching _data method run once per table row. Each run builds a new fake
// backend, so request counts start at zero.
class TestPropertiesRepository : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a call with the exact query it must send. The calls run their task to the end
    // and drop the result, since only the request matters here.
    void readsSendTheirQuery_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<Items>("items");
        const QPair<QString, QString> select{"select", kSelect};
        // Only search filters on the status. The user's own list and the read by id leave it out,
        // so they can also return properties that are not approved.
        const QPair<QString, QString> approved{"status", "eq.approved"};
        const QPair<QString, QString> limit{"limit", "30"};
        QTest::newRow("search with a type")
            << Call([](PropertiesRepository &r) { runTask(r.search("Villa", QStringLiteral("House"))); })
            << Items{select, approved, {"title", "ilike.%Villa%"}, {"property_type", "eq.House"}, limit};
        QTest::newRow("search, null type: no type filter")
            << Call([](PropertiesRepository &r) { runTask(r.search("Villa", std::nullopt)); })
            << Items{select, approved, {"title", "ilike.%Villa%"}, limit};
        // The pattern becomes %%, which matches any title that is not null, so an empty search
        // lists approved properties up to the limit.
        QTest::newRow("search, empty query still filters the title")
            << Call([](PropertiesRepository &r) { runTask(r.search("", std::nullopt)); })
            << Items{select, approved, {"title", "ilike.%%"}, limit};
        // Only a missing type drops the filter. An empty string is sent as "eq." and matches rows
        // whose type is empty.
        QTest::newRow("search, empty type is a type")
            << Call([](PropertiesRepository &r) { runTask(r.search("", QString(""))); })
            << Items{select, approved, {"title", "ilike.%%"}, {"property_type", "eq."}, limit};
        // The broker id comes from the signed-in user, not from an argument, so it must match the
        // user given to the fake backend in the test below. There is no limit.
        QTest::newRow("getMyProperties: every status, newest first")
            << Call([](PropertiesRepository &r) { runTask(r.getMyProperties()); })
            << Items{select, {"broker_id", "eq.user-1"}, {"order", "created_at.desc.nullslast"}};
        QTest::newRow("getById") << Call([](PropertiesRepository &r) { runTask(r.getById("h1")); })
                                 << Items{select, {"id", "eq.h1"}};
    }
    void readsSendTheirQuery()
    {
        QFETCH(Call, call);
        QFETCH(Items, items);
        FakeBackend backend(QStringLiteral("user-1"));
        // A handler is used instead of one queued answer, so an unwanted second request is also
        // answered and then shows up in the count.
        backend.fake().setHandler(emptyList);
        PropertiesRepository repo(backend.client());
        call(repo);
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sentPath(sent), FakeBackend::restTable("properties"));
        // The lists are compared position by position, so the order of the filters is part of the
        // check.
        QCOMPARE(kavri::test::queryItems(sent.url), items);
    }

    void createPropertySendsOneOrderedRow_data()
    {
        // An invalid QVariant stands for a value that is not given, which keeps it apart from zero
        // or an empty text.
        QTest::addColumn<QVariant>("address");
        QTest::addColumn<QVariant>("bedrooms");
        QTest::addColumn<QVariant>("bathrooms");
        QTest::addColumn<QString>("body");
        // The start of the body that all three rows share. The price is a floating-point number,
        // so 85000 is written as 85000.0. The keys follow the order in which they are set, not the
        // alphabet.
        const QString head = R"({"broker_id":"user-1","title":"Flat","description":"Sunny","price":85000.0,)"
                             R"("currency":"USD","property_type":"Apartment","city":"Kampala","country":"Uganda",)";
        QTest::newRow("all optional values")
            << QVariant("Plot 4") << QVariant(2) << QVariant(1)
            << head + R"("address":"Plot 4","bedrooms":2,"bathrooms":1,"status":"approved"})";
        // Missing values leave no key at all, not even a null.
        QTest::newRow("none of them: keys left out")
            << QVariant() << QVariant() << QVariant() << head + R"("status":"approved"})";
        // Zero bedrooms is a given value and must be sent. A test for truth instead of presence
        // would lose it.
        QTest::newRow("only bathrooms, zero bedrooms kept")
            << QVariant() << QVariant(0) << QVariant(3) << head + R"("bedrooms":0,"bathrooms":3,"status":"approved"})";
    }
    void createPropertySendsOneOrderedRow()
    {
        QFETCH(QVariant, address);
        QFETCH(QVariant, bedrooms);
        QFETCH(QVariant, bathrooms);
        QFETCH(QString, body);
        FakeBackend backend(QStringLiteral("user-1"));
        // The answer is one object and not a list, in line with the Accept header checked below.
        backend.fake().respondJson(201, Json{{"id", "h9"}, {"broker_id", "user-1"}});
        PropertiesRepository repo(backend.client());
        // These two helpers turn the table's values into the optional arguments: QVariant()
        // becomes nullopt, while QVariant(0) becomes an optional holding 0.
        const auto text = [](const QVariant &v) { return v.isValid() ? std::optional(v.toString()) : std::nullopt; };
        const auto number = [](const QVariant &v) { return v.isValid() ? std::optional(v.toInt()) : std::nullopt; };
        // The returned id is taken from the stored row in the answer, since the request itself
        // carries none.
        QCOMPARE(runTask(repo.createProperty("Flat", "Sunny", "USD", "Apartment", "Kampala", "Uganda", 85000,
                                             text(address), number(bedrooms), number(bathrooms))),
                 "h9");

        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sentPath(sent), FakeBackend::restTable("properties"));
        QCOMPARE(kavri::test::queryItems(sent.url), (Items{{"select", "*"}}));
        // The new id is known only from the answer, so the insert must ask for the stored row
        // back.
        QVERIFY(sent.header("Prefer").contains("return=representation"));
        // This media type makes PostgREST answer with a single object instead of a list of one.
        QCOMPARE(sent.header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
        QCOMPARE(QString::fromUtf8(sent.body), body);
    }

    void updatePropertySetsTheGivenColumns()
    {
        FakeBackend backend(QStringLiteral("user-1"));
        backend.fake().respond(HttpResponse{204, {}, {}});
        PropertiesRepository repo(backend.client());
        const Json changes{{"title", "Flat"}, {"description", "Bright"}, {"price", 90000.0}};
        runTask(repo.updateProperty("h1", changes));

        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("PATCH"));
        QCOMPARE(sentPath(sent), FakeBackend::restTable("properties"));
        // The id filter limits the change to the one property.
        QCOMPARE(kavri::test::queryItems(sent.url), (Items{{"id", "eq.h1"}}));
        // The changes are passed on as they are, with their key order kept and no column added.
        QCOMPARE(QString::fromUtf8(sent.body), QString::fromUtf8(dumpJson(changes)));
    }

    void signedOutSendsNothing()
    {
        // No user is given, so the backend is signed out. Listing one's own properties then gives
        // an empty list, while creating one throws.
        FakeBackend backend;
        PropertiesRepository repo(backend.client());
        QVERIFY(runTask(repo.getMyProperties()).isEmpty());
        const AppException error = failureOf<AppException>(
            repo.createProperty("T", "D", "USD", "House", "Kampala", "Uganda", 1, std::nullopt, std::nullopt, std::nullopt));
        QCOMPARE(error.message(), "Not authenticated");
        // Both calls decide this before sending, so no answer had to be queued.
        QCOMPARE(backend.fake().requestCount(), 0);
    }

    void readsTheAnswer()
    {
        FakeBackend backend(QStringLiteral("user-1"));
        PropertiesRepository repo(backend.client());

        backend.fake().respondJson(200, Json::array({propertyRow("h1"), propertyRow("h2")}));
        const QList<Property> found = runTask(repo.search("Flat", std::nullopt));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(1).id(), "h2"); // the backend's order
        QCOMPARE(found.at(0).brokerName(), QStringLiteral("Grace"));
        // The row has no currency, so USD is used, and 85000 is shortened to 85K.
        QCOMPARE(found.at(0).formattedPrice(), "USD 85K");

        // getById also gets a list, and takes its result from the row in it. An empty list gives
        // an empty optional, as the last check shows.
        backend.fake().respondJson(200, Json::array({propertyRow("h1")}));
        const std::optional<Property> one = runTask(repo.getById("h1"));
        QVERIFY(one);
        QCOMPARE(one->bedrooms(), 2);

        backend.fake().respondJson(200, Json::array());
        QVERIFY(!runTask(repo.getById("missing")));
    }

    void failuresReachTheCaller()
    {
        FakeBackend backend(QStringLiteral("user-1"));
        PropertiesRepository repo(backend.client());

        Json bad = propertyRow("h2");
        // The JSON value 2.0 is a floating-point number, not an integer, and an integer field does
        // not accept it even though nothing would be lost.
        bad["bedrooms"] = 2.0;
        // The first row is good, but one bad row fails the whole list; it is not skipped.
        backend.fake().respondJson(200, Json::array({propertyRow("h1"), bad}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.getMyProperties()));

        // A row with nothing but an id lacks columns that a property must have, so it is an error
        // and not a half-filled result.
        backend.fake().respondJson(200, Json::array({Json{{"id", "h3"}}}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.getById("h3")));

        backend.fake().respondJson(500, Json{{"message", "boom"}, {"code", "XX000"}});
        QCOMPARE(failureOf<BackendError>(repo.search("", std::nullopt)).message(), "boom");

        // 22P02 is PostgreSQL's code for a value whose text does not fit its type. The user is
        // signed in here, so the call gets as far as the server and the server's code reaches the
        // caller.
        backend.fake().respondJson(400, Json{{"message", "bad type"}, {"code", "22P02"}});
        QCOMPARE(failureOf<BackendError>(repo.createProperty("T", "D", "USD", "House", "K", "U", 1, std::nullopt,
                                                             std::nullopt, std::nullopt))
                     .code(),
                 "22P02");
    }
};

// The macro defines main, so this file is built as a test program of its own, apart from the
// profile tests.
QTEST_GUILESS_MAIN(TestPropertiesRepository)
#include "tst_properties_repository.moc"
