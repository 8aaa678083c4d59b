// Products and categories repositories: what each operation sends (table, filters, order, rows, bodies),
// the fallbacks, the follow-up steps whose failures are ignored, signed-out behaviour, and the reading
// of the answers (one bad row fails the call).

#include "core/app_exception.h"
#include "core/backend/backend_error.h"
#include "data/repositories/categories_repository.h"
#include "data/repositories/products_repository.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace kavri::data;
using kavri::AppException;
using kavri::backend::BackendError;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::backend::TransportError;
using kavri::platform::PickedFile;
using kavri::test::FakeBackend;
using kavri::test::FakeTransport;
using kavri::test::queryItems;
using kavri::test::runTask;

using Items = QList<QPair<QString, QString>>;
// Every call gives a short text of its result: the product ids joined by ",", "true"/"false", or "done".
using Call = std::function<QCoro::Task<QString>(ProductsRepository &)>;
using Script = std::function<void(FakeTransport &)>;
// Test tables store their columns through Qt's metatype system, so these column types are declared
// to it. The aliases also keep the macros usable: Items spelled out holds a comma, which the
// preprocessor would take as the start of a second macro argument.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Items)

namespace {
// The expected select of product reads is typed out here instead of being taken from the
// repository, so a changed column or join there fails these tests. The insert in createProduct is
// different: it asks for plain "*".
const QString kSelect = QStringLiteral("*,product_images(image_url,sort_order),seller:profiles(first_name,last_name,"
                                       "profile_photo,verification_level,rating,trust_badge)");
// Matches a lower-case version 4 UUID: the fixed 4 is the version digit and [89ab] the variant
// digit. Upper-case hex digits do not match.
const QString kUuid = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// The task is taken by value, so it lives in this coroutine's frame until the awaited list is
// there. Order is kept, and an empty list gives "", which is why the tables write "" for "no
// products".
QCoro::Task<QString> idsOf(QCoro::Task<QList<Product>> task)
{
    const QList<Product> products = co_await task;
    QStringList ids;
    for (const Product &p : products)
        ids.append(p.id());
    co_return ids.join(QLatin1Char(','));
}

// Turns the answer into text so that a lookup can share one expected column with failure texts
// such as "backend 406".
QCoro::Task<QString> flagOf(QCoro::Task<bool> task)
{
    const bool value = co_await task;
    co_return value ? QString::fromLatin1("true") : QString::fromLatin1("false");
}

// "none" stands for an empty optional, so a product that was not found reads differently from any
// failure text.
QCoro::Task<QString> idOf(QCoro::Task<std::optional<Product>> task)
{
    const std::optional<Product> product = co_await task;
    co_return product ? product->id() : QString::fromLatin1("none");
}

// A void task has no result to compare. A failure is thrown at the co_await, so "done" is reached
// only when the call succeeded.
QCoro::Task<QString> doneOf(QCoro::Task<void> task)
{
    co_await task;
    co_return QString::fromLatin1("done");
}

// The call's result text, or the kind of its failure.
QString outcome(QCoro::Task<QString> task)
{
    // The clauses are tried from top to bottom, so the general AppException text is used only when
    // none of the three kinds above it matches. An exception of any other type is not caught here
    // and fails the test.
    try {
        return runTask(std::move(task));
    } catch (const RecordFormatError &) {
        return QStringLiteral("bad row");
    } catch (const BackendError &e) {
        // Only the status goes into the text, so the expected values do not depend on the wording
        // of a refusal.
        return QStringLiteral("backend %1").arg(e.status());
    } catch (const TransportError &) {
        return QStringLiteral("no answer");
    } catch (const AppException &e) {
        // Failures raised by the app itself are told by their full text, for example "Exception:
        // Not authenticated" when posting while signed out.
        return e.text();
    }
}

// Only the id differs between rows, so the tests tell products apart by id alone.
Json row(const char *id)
{
    return Json{{"id", id}, {"seller_id", "s1"}, {"title", "Thing"}, {"price", 1000}, {"status", "approved"}};
}

Json rows(const QStringList &ids)
{
    // Starting from an explicit array matters for an empty id list: a default Json value would be
    // null and would be sent as "null" instead of "[]".
    Json out = Json::array();
    for (const QString &id : ids)
        out.push_back(row(id.toUtf8().constData()));
    return out;
}

// A row whose view_count is not an integer: it fails the read of its whole list.
Json badRows()
{
    // The good row p1 comes first, so a reader that skipped bad rows would give "p1" instead of
    // failing. The 3.0 is stored as a floating-point number and stays one when written out,
    // although its value is whole.
    Json out = rows({"p1"});
    out.push_back(Json{{"id", "p2"}, {"view_count", 3.0}});
    return out;
}

// Has the shape of the data service's error answers. The code field is the same for every message;
// the tests tell refusals apart by the HTTP status passed next to it.
Json refusal(const char *message)
{
    return Json{{"code", "42703"}, {"details", nullptr}, {"hint", nullptr}, {"message", message}};
}

// "GET /rest/v1/products?..." with the address as sent (after the service base).
QString describe(const HttpRequest &request)
{
    // The base is cut off by length, not by comparison, so the text is only meaningful for
    // addresses under baseUrl(). Both the /rest/ and the /storage/ addresses are described this
    // way.
    return QString::fromLatin1(request.method) + QLatin1Char(' ')
           + request.url.toString(QUrl::FullyEncoded).mid(FakeBackend::baseUrl().size());
}

QStringList describeAll(const FakeTransport &fake)
{
    // Keeps the order of sending, so comparing this list checks the number, the kind and the
    // sequence of the requests at once.
    QStringList out;
    for (const HttpRequest &r : fake.requests())
        out.append(describe(r));
    return out;
}

Items productItems(const Items &filters)
{
    // Puts select in front of the given items. The lists are compared position by position, so a
    // table row must name its parameters in the order in which they are sent, not merely the same
    // set.
    return Items{{"select", kSelect}} + filters;
}

// Sponsored products come first, then the higher score, then the newer product. Rows with a null
// in a sort column go after the others for that column.
const QString kTrendingOrder = QStringLiteral("is_sponsored.desc.nullslast,trending_score.desc.nullslast,created_at.desc.nullslast");
// The same order without trending_score, so the retry no longer depends on the column named in the
// refusal.
const QString kTrendingFallbackOrder = QStringLiteral("is_sponsored.desc.nullslast,created_at.desc.nullslast");

// Hands out real files for uploads. The directory and its files vanish with this object, so it
// must stay in scope until the call that reads them has finished.
class Files
{
public:
    PickedFile write(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // The QtTest check macros leave the function with a bare return, which does not compile in
        // a function that returns a value. qFatal ends the run instead.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        // The file's name serves as its content, so no file is empty. The QFile closes on leaving
        // the function, which flushes the data before the caller can use the path.
        file.write(name.toUtf8());
        return PickedFile{path, name, {}};
    }

private:
    QTemporaryDir m_dir;
};

// Answers the requests of a posting: the new row, accepted uploads and image rows.
HttpResponse postingServer(const HttpRequest &request)
{
    // Answers depend on the address and the method, not on a queue, so a test using this server
    // does not have to know the order of the requests beforehand. path() leaves out the query, so
    // "?select=*" does not disturb the matching.
    const QString path = request.url.path();
    if (path.startsWith(QLatin1String("/storage/")))
        return HttpResponse{200, {}, R"({"Id":"o","Key":"k"})"};
    // "/product_images" does not end in "/products", so image rows fall through to the last line.
    // The new row's id p9 is what later requests are expected to carry.
    if (path.endsWith(QLatin1String("/products")) && request.method == "POST")
        return HttpResponse{201, {}, R"({"id":"p9","title":"Bike"})"};
    // Image rows get a 201; the stock update and the row's deletion get a 204. Neither has a body.
    return HttpResponse{request.method == "POST" ? 201 : 204, {}, {}};
}
} // namespace

// QtTest runs each private slot as a test, once per row of the slot with the same name plus
// "_data" if there is one. Every test builds its own FakeBackend, signed in as the user id it is
// given or signed out without one. It sets up the answers first, makes the call, then inspects the
// recorded requests. Queued answers are used up in the order of the requests, so their order in a
// test is part of what it states.
class TestProductsRepository : public QObject
{
    Q_OBJECT

private slots:
    void listReads_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<Items>("items");
        // The place is matched anywhere in the column without regard to case: "Kampala" becomes
        // "ilike.%Kampala%". A limit of 6 from offset 0 means rows 0 to 5.
        QTest::newRow("trending: category, place and country; rows 0..5")
            << Call([](ProductsRepository &r) { return idsOf(r.getTrending(3, 6, "Kampala", "Uganda")); })
            << productItems({{"status", "eq.approved"},
                             {"category_id", "eq.3"},
                             {"location", "ilike.%Kampala%"},
                             {"country", "ilike.%Uganda%"},
                             {"order", kTrendingOrder},
                             {"offset", "0"},
                             {"limit", "6"}});
        // An empty country counts as no country. If it were sent, "ilike.%%" would still leave out
        // the rows whose country is null.
        QTest::newRow("trending: a city and an empty country send the city only; rows 0..9")
            << Call([](ProductsRepository &r) { return idsOf(r.getTrending(std::nullopt, 10, "Kampala", "")); })
            << productItems({{"status", "eq.approved"},
                             {"location", "ilike.%Kampala%"},
                             {"order", kTrendingOrder},
                             {"offset", "0"},
                             {"limit", "10"}});
        // An empty place and an absent country both leave their filter out, so only the status
        // remains.
        QTest::newRow("trending: empty place, no country")
            << Call([](ProductsRepository &r) { return idsOf(r.getTrending(std::nullopt, 10, "", std::nullopt)); })
            << productItems({{"status", "eq.approved"}, {"order", kTrendingOrder}, {"offset", "0"}, {"limit", "10"}});
        // The caller gives no limit here; 10 is the repository's own. Unlike trending, no offset
        // is sent.
        QTest::newRow("just listed: category and place")
            << Call([](ProductsRepository &r) { return idsOf(r.getJustListed(2, "Gulu")); })
            << productItems({{"status", "eq.approved"},
                             {"category_id", "eq.2"},
                             {"location", "ilike.%Gulu%"},
                             {"order", "created_at.desc.nullslast"},
                             {"limit", "10"}});
        QTest::newRow("just listed: no filters")
            << Call([](ProductsRepository &r) { return idsOf(r.getJustListed(std::nullopt)); })
            << productItems({{"status", "eq.approved"}, {"order", "created_at.desc.nullslast"}, {"limit", "10"}});
        // The text goes between two % signs exactly as typed, spaces included: " 50%_x " becomes
        // "% 50%_x %". In an ilike pattern % stands for any run of characters and _ for one
        // character, so the typed ones widen the match.
        QTest::newRow("search: typed % and _ stay wildcards, text untrimmed")
            << Call([](ProductsRepository &r) { return idsOf(r.search(" 50%_x ", 4)); })
            << productItems({{"status", "eq.approved"},
                             {"title", "ilike.% 50%_x %"},
                             {"category_id", "eq.4"},
                             {"order", "is_sponsored.desc.nullslast,ranking_score.desc.nullslast"},
                             {"limit", "30"}});
        QTest::newRow("search: no category")
            << Call([](ProductsRepository &r) { return idsOf(r.search("bike", std::nullopt)); })
            << productItems({{"status", "eq.approved"},
                             {"title", "ilike.%bike%"},
                             {"order", "is_sponsored.desc.nullslast,ranking_score.desc.nullslast"},
                             {"limit", "30"}});
        // The filter is the signed-in user's id, u1, and there is no status filter, so sellers
        // also see listings that are not approved.
        QTest::newRow("my products: every status, no limit")
            << Call([](ProductsRepository &r) { return idsOf(r.getMyProducts()); })
            << productItems({{"seller_id", "eq.u1"}, {"order", "created_at.desc.nullslast"}});
    }
    void listReads()
    {
        QFETCH(Call, call);
        QFETCH(Items, items);
        FakeBackend backend(QStringLiteral("u1"));
        // p2 comes before p1 on purpose: a repository that sorted by id itself would give "p1,p2"
        // and fail.
        backend.fake().respondJson(200, rows({"p2", "p1"}));
        ProductsRepository repo(backend.client());

        QCOMPARE(outcome(call(repo)), QStringLiteral("p2,p1")); // the backend's order
        // Exactly one request also shows that trending and search leave their fallback alone when
        // the first answer is good.
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.url.path(), QStringLiteral("/rest/v1/products"));
        QCOMPARE(queryItems(sent.url), items);
    }

    void oneBadRowFailsTheRead_data()
    {
        QTest::addColumn<Call>("call");
        // The number of requests tells apart the reads with a fallback (2) from those without one
        // (1); the outcome is "bad row" in both cases.
        QTest::addColumn<int>("requests");
        QTest::newRow("just listed") << Call([](ProductsRepository &r) { return idsOf(r.getJustListed(std::nullopt)); })
                                     << 1;
        QTest::newRow("my products") << Call([](ProductsRepository &r) { return idsOf(r.getMyProducts()); }) << 1;
        // A bad row counts as a failure of the first attempt: the fallback runs and fails the same way.
        QTest::newRow("trending, after its fallback")
            << Call([](ProductsRepository &r) { return idsOf(r.getTrending(std::nullopt, 10)); }) << 2;
        QTest::newRow("search, after its fallback")
            << Call([](ProductsRepository &r) { return idsOf(r.search("x", std::nullopt)); }) << 2;
    }
    void oneBadRowFailsTheRead()
    {
        QFETCH(Call, call);
        QFETCH(int, requests);
        FakeBackend backend(QStringLiteral("u1"));
        // A handler answers every request alike, so the retry meets the same bad row as the first
        // attempt. With a single queued answer the retry would have nothing to read.
        backend.fake().setHandler([](const HttpRequest &) {
            return HttpResponse{200, {}, kavri::backend::dumpJson(badRows())};
        });
        ProductsRepository repo(backend.client());
        QCOMPARE(outcome(call(repo)), QStringLiteral("bad row"));
        QCOMPARE(backend.fake().requestCount(), requests);
    }

    void readFallbacks_data()
    {
        QTest::addColumn<Call>("call");
        // Holds the query of the second request only; listReads checks the first one for the same
        // kind of call.
        QTest::addColumn<Items>("retry");
        // Only the order differs from the first attempt. Category, place, offset and limit must
        // survive, or the fallback would show other products than were asked for.
        QTest::newRow("trending without trending_score, same filters and rows")
            << Call([](ProductsRepository &r) { return idsOf(r.getTrending(3, 6, "Kampala")); })
            << productItems({{"status", "eq.approved"},
                             {"category_id", "eq.3"},
                             {"location", "ilike.%Kampala%"},
                             {"order", kTrendingFallbackOrder},
                             {"offset", "0"},
                             {"limit", "6"}});
        // Search gives up its whole ranking, sponsored listings included, and sorts by newest
        // first. The text, the category and the limit of 30 stay.
        QTest::newRow("search by age")
            << Call([](ProductsRepository &r) { return idsOf(r.search("lamp", 5)); })
            << productItems({{"status", "eq.approved"},
                             {"title", "ilike.%lamp%"},
                             {"category_id", "eq.5"},
                             {"order", "created_at.desc.nullslast"},
                             {"limit", "30"}});
    }
    void readFallbacks()
    {
        QFETCH(Call, call);
        QFETCH(Items, retry);
        {
            FakeBackend backend(QStringLiteral("u1"));
            // The message names trending_score even for the search row. That does no harm, because
            // the retry does not depend on what went wrong, as the second block shows.
            backend.fake().respondJson(400, refusal("column products.trending_score does not exist"));
            backend.fake().respondJson(200, rows({"p3"}));
            ProductsRepository repo(backend.client());
            QCOMPARE(outcome(call(repo)), QStringLiteral("p3"));
            QCOMPARE(backend.fake().requestCount(), 2);
            QCOMPARE(queryItems(backend.fake().lastRequest().url), retry);
        }
        {
            // Any failure of the first attempt; the retry's own failure reaches the caller.
            FakeBackend backend(QStringLiteral("u1"));
            // The first attempt fails without a queued answer and the retry gets a 500. The
            // expected "backend 500" is therefore the retry's failure, and the count of 2 shows
            // that there is no third attempt.
            backend.fake().failNext();
            backend.fake().respondJson(500, refusal("statement timeout"));
            ProductsRepository repo(backend.client());
            QCOMPARE(outcome(call(repo)), QStringLiteral("backend 500"));
            QCOMPARE(backend.fake().requestCount(), 2);
        }
    }

    void recommended()
    {
        FakeBackend backend(QStringLiteral("u1"));
        // The null category is skipped while the repeated 3 is kept, so the product query below
        // carries "in.(3,3)". A repeated value in the list does not change which rows match.
        backend.fake().respondJson(200, Json::array({Json{{"category_id", 3}}, Json{{"category_id", nullptr}},
                                                     Json{{"category_id", 3}}}));
        // Four favourites raise the limit of the product query from 10 to 14. Even if all four
        // were among the candidates, ten others could still be left.
        backend.fake().respondJson(200, Json::array({Json{{"entity_id", "f1"}}, Json{{"entity_id", "f2"}},
                                                     Json{{"entity_id", "f3"}}, Json{{"entity_id", "f4"}}}));
        // Favourites among the candidates are dropped; of the rest the first 10 stay.
        backend.fake().respondJson(200, rows({"f1", "p1", "p2", "p3", "f2", "p4", "p5", "p6", "p7", "p8", "p9",
                                              "p10", "p11", "p12"}));
        ProductsRepository repo(backend.client());

        // Of the 14 candidates f1 and f2 are dropped, which leaves 12; p11 and p12 fall off the
        // end. The favourites f3 and f4 are not among the candidates and change nothing but the
        // limit.
        QCOMPARE(outcome(idsOf(repo.getRecommended())), QStringLiteral("p1,p2,p3,p4,p5,p6,p7,p8,p9,p10"));

        const auto &sent = backend.fake().requests();
        QCOMPARE(sent.size(), 3);
        // The interests must come first because the product query needs their category ids, and
        // the favourites second because their number sets its limit.
        QCOMPARE(describe(sent[0]), QStringLiteral("POST /rest/v1/rpc/user_interest_categories"));
        QCOMPARE(sent[0].body, QByteArray(R"({"p_user":"u1"})"));
        QCOMPARE(describe(sent[1]),
                 QStringLiteral("GET /rest/v1/favorites?select=entity_id&user_id=eq.u1&entity_type=eq.product"));
        QCOMPARE(sent[2].url.path(), QStringLiteral("/rest/v1/products"));
        // The user's own listings are left out by "neq.u1" in the query, whereas favourites are
        // dropped afterwards from the answer. Sponsored products get no precedence in this order.
        QCOMPARE(queryItems(sent[2].url), productItems({{"status", "eq.approved"},
                                                        {"category_id", "in.(3,3)"},
                                                        {"seller_id", "neq.u1"},
                                                        {"order", "trending_score.desc.nullslast,created_at.desc.nullslast"},
                                                        {"limit", "14"}}));
    }

    void recommendedStopsOrFails_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("requests");
        // The bodies are captured by value because the script runs later, in the test slot, when
        // this data function has already returned. Each body becomes one queued 200 answer, in
        // list order.
        const auto answers = [](QList<Json> bodies) {
            return Script([bodies](FakeTransport &f) {
                for (const Json &body : bodies)
                    f.respondJson(200, body);
            });
        };
        const Json interests = Json::array({Json{{"category_id", 3}}});
        // An empty outcome is an empty list, not a failure. The count of 1 shows that neither
        // favourites nor products are asked for when there is no category to look in.
        QTest::newRow("no interests: nothing more is sent") << answers({Json::array()}) << "" << 1;
        // Nulls are skipped without an error, and a list that holds nothing else ends the call
        // just like an empty one.
        QTest::newRow("only null category ids") << answers({Json::array({Json{{"category_id", nullptr}}})}) << "" << 1;
        QTest::newRow("interests not a list") << answers({Json{{"category_id", 3}}}) << "bad row" << 1;
        // Null is tolerated as a category id, but another type is not converted: the text "3"
        // fails the call, and so does 3.0 in the next row.
        QTest::newRow("category id as text") << answers({Json::array({Json{{"category_id", "3"}}})}) << "bad row" << 1;
        QTest::newRow("category id with a fraction")
            << answers({Json::array({Json{{"category_id", 3.0}}})}) << "bad row" << 1;
        // The call stops at the favourites, so the product query is never sent: 2 requests instead
        // of 3.
        QTest::newRow("favourite id not text")
            << answers({interests, Json::array({Json{{"entity_id", 7}}})}) << "bad row" << 2;
        // Unlike a null category id, a null favourite id is a failure and is not skipped.
        QTest::newRow("favourite id null")
            << answers({interests, Json::array({Json{{"entity_id", nullptr}}})}) << "bad row" << 2;
        // The favourites are empty but valid here, so the call gets as far as its third request
        // before the product list fails.
        QTest::newRow("bad product row") << answers({interests, Json::array(), badRows()}) << "bad row" << 3;
        // There is no fallback for the interests: the refusal reaches the caller and nothing more
        // is sent.
        QTest::newRow("procedure refused") << Script([](FakeTransport &f) {
            f.respondJson(404, Json{{"code", "PGRST202"}, {"message", "Could not find the function"}});
        }) << "backend 404" << 1;
    }
    void recommendedStopsOrFails()
    {
        QFETCH(Script, script);
        QFETCH(QString, outcome);
        QFETCH(int, requests);
        FakeBackend backend(QStringLiteral("u1"));
        script(backend.fake());
        ProductsRepository repo(backend.client());
        // The fetched column declares a local variable named outcome that hides the helper
        // function, so the function is called with a leading "::".
        QCOMPARE(::outcome(idsOf(repo.getRecommended())), outcome);
        QCOMPARE(backend.fake().requestCount(), requests);
    }

    void getById_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("requests");
        // The first answer is for the read and the second, an empty 204, for counting the view.
        QTest::newRow("found: one view counted") << Script([](FakeTransport &f) {
            f.respondJson(200, rows({"p1"}));
            f.respond({204, {}, {}});
        }) << "p1" << 2;
        QTest::newRow("missing: no view counted") << Script([](FakeTransport &f) { f.respondJson(200, Json::array()); })
                                                  << "none" << 1;
        // The price is text, which the record does not accept. Two requests were sent all the
        // same, so the row is turned into a product only after the view has been counted.
        QTest::newRow("a bad row has been counted before it fails") << Script([](FakeTransport &f) {
            f.respondJson(200, Json::array({Json{{"id", "p1"}, {"price", "100"}}}));
            f.respond({204, {}, {}});
        }) << "bad row" << 2;
        // Counting is not one of the steps whose failure is ignored: the product was read, yet the
        // caller gets the 404.
        QTest::newRow("the count's failure fails the load") << Script([](FakeTransport &f) {
            f.respondJson(200, rows({"p1"}));
            f.respondJson(404, Json{{"code", "PGRST202"}, {"message", "Could not find the function"}});
        }) << "backend 404" << 2;
    }
    void getById()
    {
        QFETCH(Script, script);
        QFETCH(QString, outcome);
        QFETCH(int, requests);
        FakeBackend backend(QStringLiteral("u1"));
        script(backend.fake());
        ProductsRepository repo(backend.client());

        QCOMPARE(::outcome(idOf(repo.getById("p1"))), outcome);

        const auto &sent = backend.fake().requests();
        QCOMPARE(sent.size(), requests);
        QCOMPARE(sent[0].url.path(), QStringLiteral("/rest/v1/products"));
        // The id is the only filter, so a product is found whatever its status is, and no limit is
        // sent.
        QCOMPARE(queryItems(sent[0].url), productItems({{"id", "eq.p1"}}));
        // Only the missing product has a single request; in the other rows the second one must be
        // the view count for the same id.
        if (requests == 2) {
            QCOMPARE(describe(sent[1]), QStringLiteral("POST /rest/v1/rpc/increment_product_views"));
            QCOMPARE(sent[1].body, QByteArray(R"({"product_id":"p1"})"));
        }
    }

    void createWithoutPhotos_data()
    {
        QTest::addColumn<QVariant>("stock"); // int or null
        QTest::addColumn<int>("stockStatus"); // answer to the stock update
        QTest::addColumn<int>("requests");
        // Status 0 means that no answer is queued for a stock update, since none may be sent when
        // the quantity is absent.
        QTest::newRow("no stock: exactly one insert") << QVariant() << 0 << 1;
        QTest::newRow("stock set after the insert") << QVariant(5) << 204 << 2;
        // The stock travels in a request of its own after the insert, so refusing it leaves the
        // new listing in place and the call still returns p9.
        QTest::newRow("a refused stock update is ignored") << QVariant(5) << 400 << 2;
    }
    void createWithoutPhotos()
    {
        QFETCH(QVariant, stock);
        QFETCH(int, stockStatus);
        QFETCH(int, requests);
        FakeBackend backend(QStringLiteral("u1"));
        // The answer is a bare object, not a list, which matches the single-object Accept header
        // checked below.
        backend.fake().respondJson(201, Json{{"id", "p9"}, {"title", "Bike"}});
        if (stockStatus == 400)
            backend.fake().respondJson(400, refusal("column products.stock_quantity does not exist"));
        else if (stockStatus)
            backend.fake().respond({stockStatus, {}, {}});
        ProductsRepository repo(backend.client());

        // A table column cannot easily hold an optional int, so a null QVariant stands for "no
        // quantity given".
        const std::optional<int> quantity = stock.isNull() ? std::nullopt : std::optional<int>(stock.toInt());
        // Description and place are sent as they are, also when empty.
        QCOMPARE(runTask(repo.createProduct("Bike", "", "UGX", "Used", "", 250000, 3, quantity, {})), "p9");

        const auto &sent = backend.fake().requests();
        QCOMPARE(sent.size(), requests);
        QCOMPARE(describe(sent[0]), QStringLiteral("POST /rest/v1/products?select=*"));
        QCOMPARE(sent[0].header("Prefer"), QByteArray("return=representation"));
        QCOMPARE(sent[0].header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
        // Compared byte by byte, so the key order counts too. The price goes out as a
        // floating-point number: 250000 becomes 250000.0. The status and the two false flags are
        // filled in by the repository; the caller passes none of them.
        QCOMPARE(sent[0].body,
                 QByteArray(R"({"seller_id":"u1","title":"Bike","description":"","price":250000.0,"currency":"UGX",)"
                            R"("category_id":3,"condition":"Used","location":"","negotiable":false,)"
                            R"("delivery_available":false,"status":"approved"})"));
        if (requests == 2) {
            QCOMPARE(describe(sent[1]), QStringLiteral("PATCH /rest/v1/products?id=eq.p9"));
            QCOMPARE(sent[1].body, QByteArray(R"({"stock_quantity":5})"));
        }
    }

    void createWithPhotos()
    {
        // Must outlive the createProduct call, which reads the files from this object's temporary
        // directory.
        Files files;
        FakeBackend backend(QStringLiteral("u1"));
        backend.fake().setHandler(postingServer);
        ProductsRepository repo(backend.client());
        const QList<PickedFile> photos = {files.write("a.jpg"), files.write("b.png"), files.write("c.webp")};

        QCOMPARE(runTask(repo.createProduct("Bike", "Red", "UGX", "New", "Kampala", 1500, 3, std::nullopt, photos)),
                 "p9");

        // The insert, then every upload, then the image rows one at a time in the photos' order.
        const auto &sent = backend.fake().requests();
        // One insert, three uploads and three image rows make 7. No quantity is given, so there is
        // no stock update among them.
        QCOMPARE(sent.size(), 7);
        QCOMPARE(describe(sent[0]), QStringLiteral("POST /rest/v1/products?select=*"));
        const QStringList extensions = {"jpg", "png", "webp"};
        // Photo i is uploaded by request 1 + i and gets its image row from request 4 + i, so for i
        // = 2 these are requests 3 and 6.
        for (int i = 0; i < 3; ++i) {
            const HttpRequest &upload = sent[1 + i];
            // Leaves the bucket and the object name, for example "product-images/u1/p9/" followed
            // by the UUID and ".jpg". The folder is the seller's id, then the listing's id.
            const QString object = upload.url.toString().mid((FakeBackend::storageBase() + "/object/").size());
            // The name is generated for each upload, so only its form can be checked. The
            // extension is that of the picked file, in the same position.
            QVERIFY2(QRegularExpression("^product-images/u1/p9/" + kUuid + "\\." + extensions[i] + "$")
                         .match(object)
                         .hasMatch(),
                     qPrintable(describe(upload)));
            const HttpRequest &image = sent[4 + i];
            QCOMPARE(describe(image), QStringLiteral("POST /rest/v1/product_images"));
            // The public address is built from the object name that was really uploaded, so the
            // check fails if an image row points to another photo's object.
            const QString url = FakeBackend::storageBase() + "/object/public/" + object;
            const Json expected{{"product_id", "p9"}, {"image_url", url}, {"sort_order", i}};
            QCOMPARE(image.body, kavri::backend::dumpJson(expected));
        }
    }

    // A failure after the listing exists takes the listing down (its folder's photos, then its row)
    // before it reaches the caller: after a refused photo, and after a refused image row.
    void createFailures_data()
    {
        QTest::addColumn<QString>("failing");  // the request answered with a refusal
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("result");
        const QString insert = QStringLiteral("POST /rest/v1/products");
        const QString stock = QStringLiteral("PATCH /rest/v1/products");
        const QString upload = QStringLiteral("POST /storage/v1/object/product-images");
        const QString imageRow = QStringLiteral("POST /rest/v1/product_images");
        const QString list = QStringLiteral("POST /storage/v1/object/list/product-images");
        const QString remove = QStringLiteral("DELETE /storage/v1/object/product-images");
        const QString deleteRow = QStringLiteral("DELETE /rest/v1/products");
        // The third photo is never sent after the refusal: two uploads, then the roll-back. The
        // stock update comes before the photos, because a quantity of 2 is given.
        QTest::newRow("second photo refused")
            << "upload 2" << QStringList{insert, stock, upload, upload, list, remove, deleteRow} << "backend 413";
        // All three uploads come before the first image row, so three photos have to be removed
        // here and only one in the row above.
        QTest::newRow("first image row refused")
            << "image row 1"
            << QStringList{insert, stock, upload, upload, upload, imageRow, list, remove, deleteRow} << "backend 403";
        // One text switches on two refusals: the handler looks for "upload 2" at its start and
        // "delete" at its end. The deletion is refused with 403, so the expected 413 shows that
        // the roll-back's failure does not replace the first one.
        QTest::newRow("roll-back refused too: the first failure is told")
            << "upload 2, delete" << QStringList{insert, stock, upload, upload, list, remove, deleteRow}
            << "backend 413";
    }
    void createFailures()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, sent);
        QFETCH(QString, result);
        Files files;
        FakeBackend backend(QStringLiteral("u1"));
        // The handler reaches these counters and the list by reference, so they keep their values
        // from request to request and can be read after the call.
        int uploads = 0;
        int imageRows = 0;
        QStringList stored; // object names under the listing's folder
        backend.fake().setHandler([&](const HttpRequest &request) {
            const QString path = request.url.path();
            // Must be tested before the uploads: a listing is also a POST under /storage/ and
            // would otherwise be counted as one.
            if (path.startsWith(QLatin1String("/storage/v1/object/list/"))) {
                Json names = Json::array();
                // A listing names the objects relative to the folder, so only the last part is
                // returned. The repository has to put "u1/p9/" in front again, which the check on
                // the removal relies on.
                for (const QString &name : stored)
                    names.push_back(Json{{"name", name.section(QLatin1Char('/'), -1).toStdString()}});
                return HttpResponse{200, {}, QByteArray::fromStdString(names.dump())};
            }
            if (path.startsWith(QLatin1String("/storage/")) && request.method == "POST") {
                // The counter goes up for every upload, also when no refusal was asked for,
                // because it stands on the left of the &&. A refused upload returns here and so
                // never enters the stored list.
                if (++uploads == 2 && failing.startsWith(QLatin1String("upload 2")))
                    return HttpResponse{413, {}, R"({"statusCode":"413","error":"Payload too large","message":"too large"})"};
                // Keeps what follows the bucket in the address: the folder "u1/p9/" and the
                // generated name.
                stored.append(path.section(QLatin1String("/product-images/"), 1));
                return postingServer(request);
            }
            // The path is tested first, so the counter counts image rows only; the first of them
            // is refused when the table row asks for it.
            if (path.endsWith(QLatin1String("/product_images")) && ++imageRows == 1 && failing == "image row 1")
                return HttpResponse{403, {}, kavri::backend::dumpJson(refusal("permission denied"))};
            if (request.method == "DELETE" && path.endsWith(QLatin1String("/products")) && failing.endsWith("delete"))
                return HttpResponse{403, {}, kavri::backend::dumpJson(refusal("permission denied"))};
            return postingServer(request);
        });
        ProductsRepository repo(backend.client());
        const QList<PickedFile> photos = {files.write("a.jpg"), files.write("b.jpg"), files.write("c.jpg")};

        QCOMPARE(outcome(repo.createProduct("Bike", "Red", "UGX", "New", "Kampala", 1500, 3, 2, photos)), result);

        // Cuts off the query and the object name, which holds a generated UUID, so the requests
        // can be compared with fixed texts: an upload ends up as "POST
        // /storage/v1/object/product-images".
        const QStringList kinds = describeAll(backend.fake()).replaceInStrings(QRegularExpression("\\?.*|/u1/.*"), "");
        QCOMPARE(kinds, sent);
        // The photos stored before the failure are the ones removed, and the row is the new one.
        const auto &requests = backend.fake().requests();
        QStringList removed;
        // In every table row the removal is the last request but one and the deletion of the row
        // the last. A failure that did not end this way has already been caught by the comparison
        // above.
        const Json removal = Json::parse(requests[requests.size() - 2].body.toStdString());
        for (const auto &prefix : removal["prefixes"])
            removed.append(QString::fromStdString(prefix.get<std::string>()));
        QStringList expected;
        for (const QString &name : stored)
            expected.append(QStringLiteral("u1/p9/") + name.section(QLatin1Char('/'), -1));
        // Guards the comparison below: two empty lists would be equal and would prove nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(removed, expected);
        QCOMPARE(describe(requests.last()), QStringLiteral("DELETE /rest/v1/products?id=eq.p9"));
    }

    void createReadsTheStoredId()
    {
        // The stored row's id must be text; without an id there is nothing to take down.
        FakeBackend backend(QStringLiteral("u1"));
        // The id is a number, not text. Although a quantity of 4 is passed, the count of 1 shows
        // that the call ends before the stock update.
        backend.fake().respondJson(201, Json{{"id", 9}});
        ProductsRepository repo(backend.client());
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.createProduct("Bike", "", "UGX", "New", "", 1, 3, 4, {})));
        QCOMPARE(backend.fake().requestCount(), 1);
    }

    void writes_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("update: the given columns in their order")
            << Call([](ProductsRepository &r) {
                   // The keys are not in alphabetical order, and the empty description is sent
                   // instead of being dropped, so the caller's object must go out unchanged.
                   return doneOf(r.updateProduct("p1", Json{{"title", "Lamp"}, {"description", ""}, {"price", 12.5}}));
               })
            << QByteArray(R"({"title":"Lamp","description":"","price":12.5})");
        // Like the price of a new listing, the whole number 90000 goes out as 90000.0.
        QTest::newRow("mark sold with its price") << Call([](ProductsRepository &r) { return doneOf(r.markSold("p1", 90000)); })
                                                  << QByteArray(R"({"status":"sold","sold_price":90000.0})");
        QTest::newRow("status") << Call([](ProductsRepository &r) { return doneOf(r.setProductStatus("p1", "paused")); })
                                << QByteArray(R"({"status":"paused"})");
    }
    void writes()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, body);
        FakeBackend backend(QStringLiteral("u1"));
        backend.fake().respond({204, {}, {}});
        ProductsRepository repo(backend.client());
        QCOMPARE(outcome(call(repo)), QStringLiteral("done"));
        QCOMPARE(backend.fake().requestCount(), 1);
        // The three writes share one address and differ only in their bodies, which is why the
        // table needs no address column.
        QCOMPARE(describe(backend.fake().lastRequest()), QStringLiteral("PATCH /rest/v1/products?id=eq.p1"));
        QCOMPARE(backend.fake().lastRequest().body, body);
        QCOMPARE(backend.fake().lastRequest().header("Prefer"), QByteArray("return=minimal"));
    }

    void writeFailures()
    {
        {
            // markSold falls back to the status alone.
            FakeBackend backend(QStringLiteral("u1"));
            // The refused first attempt carries the sold price; the second goes to the same
            // address without it. The product is marked as sold even when the price cannot be
            // stored.
            backend.fake().respondJson(400, refusal("column products.sold_price does not exist"));
            backend.fake().respond({204, {}, {}});
            ProductsRepository repo(backend.client());
            QCOMPARE(outcome(doneOf(repo.markSold("p1", 5))), QStringLiteral("done"));
            QCOMPARE(describeAll(backend.fake()), QStringList(2, QStringLiteral("PATCH /rest/v1/products?id=eq.p1")));
            QCOMPARE(backend.fake().lastRequest().body, QByteArray(R"({"status":"sold"})"));
        }
        {
            // ...and the fallback's own failure reaches the caller.
            FakeBackend backend(QStringLiteral("u1"));
            // The two failures are of different kinds, so "backend 403" can only come from the
            // second attempt.
            backend.fake().failNext();
            backend.fake().respondJson(403, refusal("permission denied"));
            ProductsRepository repo(backend.client());
            QCOMPARE(outcome(doneOf(repo.markSold("p1", 5))), QStringLiteral("backend 403"));
        }
        {
            // The other writes have no fallback.
            FakeBackend backend(QStringLiteral("u1"));
            // One refusal is queued for each of the two calls. A count of 2 means that neither
            // call tried again.
            backend.fake().respondJson(403, refusal("permission denied"));
            backend.fake().respondJson(403, refusal("permission denied"));
            ProductsRepository repo(backend.client());
            QCOMPARE(outcome(doneOf(repo.setProductStatus("p1", "paused"))), QStringLiteral("backend 403"));
            QCOMPARE(outcome(doneOf(repo.updateProduct("p1", Json{{"title", "x"}}))), QStringLiteral("backend 403"));
            QCOMPARE(backend.fake().requestCount(), 2);
        }
    }

    void deleteProduct_data()
    {
        // The script queues the answers of the storage requests only; the test adds the answer for
        // the row's deletion after them.
        QTest::addColumn<Script>("storage");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QByteArray>("removal"); // the removal's body; empty: none
        const QString list = QStringLiteral("POST /storage/v1/object/list/product-images");
        const QString remove = QStringLiteral("DELETE /storage/v1/object/product-images");
        const QString row = QStringLiteral("DELETE /rest/v1/products?id=eq.p1");
        QTest::newRow("photos listed, removed in one request")
            << Script([](FakeTransport &f) {
                   // The listing gives bare names, and the removal must name the full objects:
                   // "a.jpg" becomes "u1/p1/a.jpg".
                   f.respondJson(200, Json::array({Json{{"name", "a.jpg"}}, Json{{"name", "b.png"}}}));
                   f.respondJson(200, Json::array());
               })
            << QStringList{list, remove, row} << QByteArray(R"({"prefixes":["u1/p1/a.jpg","u1/p1/b.png"]})");
        // With an empty listing no removal is sent at all, so the row's deletion is the second
        // request.
        QTest::newRow("no photos: nothing removed")
            << Script([](FakeTransport &f) { f.respondJson(200, Json::array()); }) << QStringList{list, row}
            << QByteArray();
        // After a failed listing there are no names to remove, so the call goes straight on to the
        // row.
        QTest::newRow("listing fails: the row is still deleted")
            << Script([](FakeTransport &f) { f.failNext(); }) << QStringList{list, row} << QByteArray();
        QTest::newRow("removal refused: the row is still deleted") << Script([](FakeTransport &f) {
            f.respondJson(200, Json::array({Json{{"name", "a.jpg"}}}));
            f.respondJson(403, Json{{"statusCode", "403"}, {"error", "Unauthorized"}, {"message", "denied"}});
        }) << QStringList{list, remove, row} << QByteArray(R"({"prefixes":["u1/p1/a.jpg"]})");
    }
    void deleteProduct()
    {
        QFETCH(Script, storage);
        QFETCH(QStringList, sent);
        QFETCH(QByteArray, removal);
        FakeBackend backend(QStringLiteral("u1"));
        storage(backend.fake());
        // Queued after the storage answers because the row is deleted last.
        backend.fake().respond({204, {}, {}});
        ProductsRepository repo(backend.client());

        QCOMPARE(outcome(doneOf(repo.deleteProduct("p1"))), QStringLiteral("done"));

        const auto &requests = backend.fake().requests();
        QCOMPARE(describeAll(backend.fake()), sent);
        // The listing is limited to the folder of this seller and this product, and asks for at
        // most 100 names from the start.
        QCOMPARE(requests[0].body,
                 QByteArray(R"({"limit":100,"offset":0,"sortBy":{"column":"name","order":"asc"},"prefix":"u1/p1"})"));
        // With no removal expected, the second request is the row's deletion, which the comparison
        // of the addresses has covered.
        if (!removal.isEmpty())
            QCOMPARE(requests[1].body, removal);
    }

    void deleteRowFailureReachesTheCaller()
    {
        FakeBackend backend(QStringLiteral("u1"));
        // The empty listing takes the photos out of the picture, so the 403 belongs to the row.
        // Unlike the storage steps, this one is not ignored.
        backend.fake().respondJson(200, Json::array());
        backend.fake().respondJson(403, refusal("permission denied"));
        ProductsRepository repo(backend.client());
        QCOMPARE(outcome(doneOf(repo.deleteProduct("p1"))), QStringLiteral("backend 403"));
    }

    void favoriteLookup_data()
    {
        QTest::addColumn<Json>("found");
        // Holds "true" or "false", or the failure text when the lookup itself fails.
        QTest::addColumn<QString>("favorited");
        QTest::addColumn<QString>("toggleWrite"); // empty: none
        QTest::addColumn<QByteArray>("writeBody");
        QTest::newRow("not a favourite: toggling inserts")
            << Json::array() << "false" << "POST /rest/v1/favorites"
            << QByteArray(R"({"user_id":"u1","entity_type":"product","entity_id":"p1"})");
        QTest::newRow("a favourite: toggling deletes it")
            << Json::array({Json{{"id", "f1"}, {"user_id", "u1"}}}) << "true"
            << "DELETE /rest/v1/favorites?user_id=eq.u1&entity_type=eq.product&entity_id=eq.p1" << QByteArray();
        // The lookup accepts no row or one row. The queued answer has status 200, so the 406 does
        // not come from it: it is raised when the two rows are read.
        QTest::newRow("two rows fail the lookup")
            << Json::array({Json{{"id", "f1"}}, Json{{"id", "f2"}}}) << "backend 406" << QString() << QByteArray();
    }
    void favoriteLookup()
    {
        QFETCH(Json, found);
        QFETCH(QString, favorited);
        QFETCH(QString, toggleWrite);
        QFETCH(QByteArray, writeBody);
        const QString lookup =
            QStringLiteral("GET /rest/v1/favorites?select=*&user_id=eq.u1&entity_type=eq.product&entity_id=eq.p1");
        {
            // Each block has a backend of its own, so the requests of one call are not counted for
            // the other.
            FakeBackend backend(QStringLiteral("u1"));
            backend.fake().respondJson(200, found);
            ProductsRepository repo(backend.client());
            QCOMPARE(outcome(flagOf(repo.isFavorited("p1"))), favorited);
            QCOMPARE(describeAll(backend.fake()), QStringList{lookup});
        }
        {
            FakeBackend backend(QStringLiteral("u1"));
            backend.fake().respondJson(200, found);
            // The same answer serves the insert and the deletion, since only success matters here.
            // After a failed lookup it stays unused.
            backend.fake().respond({201, {}, {}});
            ProductsRepository repo(backend.client());
            const QString result = outcome(doneOf(repo.toggleFavorite("p1")));
            // No expected write means that the lookup failed: toggling must then report the same
            // failure and write nothing, as it cannot know which way to go.
            if (toggleWrite.isEmpty()) {
                QCOMPARE(result, favorited); // the same failure
                QCOMPARE(describeAll(backend.fake()), QStringList{lookup});
                return;
            }
            QCOMPARE(result, QStringLiteral("done"));
            QCOMPARE(describeAll(backend.fake()), (QStringList{lookup, toggleWrite}));
            QCOMPARE(backend.fake().lastRequest().body, writeBody);
            QCOMPARE(backend.fake().lastRequest().header("Prefer"), QByteArray("return=minimal"));
        }
    }

    void favorites()
    {
        {
            FakeBackend backend(QStringLiteral("u1"));
            backend.fake().respondJson(200, Json::array({Json{{"entity_id", "a"}}, Json{{"entity_id", "b"}}}));
            // The products come back as b, a although the favourites were listed as a, b. The
            // result follows the products answer, not the order of the favourites.
            backend.fake().respondJson(200, rows({"b", "a"}));
            ProductsRepository repo(backend.client());
            QCOMPARE(outcome(idsOf(repo.getFavorites())), QStringLiteral("b,a"));
            const auto &sent = backend.fake().requests();
            QCOMPARE(sent.size(), 2);
            QCOMPARE(describe(sent[0]),
                     QStringLiteral("GET /rest/v1/favorites?select=entity_id&user_id=eq.u1&entity_type=eq.product"));
            // Every status, no order, no limit.
            QCOMPARE(queryItems(sent[1].url), productItems({{"id", "in.(\"a\",\"b\")"}}));
        }
        {
            // No favourites: one request only.
            FakeBackend backend(QStringLiteral("u1"));
            backend.fake().respondJson(200, Json::array());
            ProductsRepository repo(backend.client());
            QCOMPARE(outcome(idsOf(repo.getFavorites())), QString());
            QCOMPARE(backend.fake().requestCount(), 1);
        }
        {
            FakeBackend backend(QStringLiteral("u1"));
            // A numeric id fails before the product query, hence a single request.
            backend.fake().respondJson(200, Json::array({Json{{"entity_id", 12}}}));
            ProductsRepository repo(backend.client());
            QCOMPARE(outcome(idsOf(repo.getFavorites())), QStringLiteral("bad row"));
            QCOMPARE(backend.fake().requestCount(), 1);
        }
    }

    void signedOut_data()
    {
        // Three kinds of behaviour are listed: reads give an empty or false result, posting fails,
        // and deleting a product still sends its request.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("recommended") << Call([](ProductsRepository &r) { return idsOf(r.getRecommended()); }) << ""
                                     << QStringList();
        QTest::newRow("my products") << Call([](ProductsRepository &r) { return idsOf(r.getMyProducts()); }) << ""
                                     << QStringList();
        QTest::newRow("favourites") << Call([](ProductsRepository &r) { return idsOf(r.getFavorites()); }) << ""
                                    << QStringList();
        QTest::newRow("is favourited") << Call([](ProductsRepository &r) { return flagOf(r.isFavorited("p1")); })
                                       << "false" << QStringList();
        QTest::newRow("toggle does nothing")
            << Call([](ProductsRepository &r) { return doneOf(r.toggleFavorite("p1")); }) << "done" << QStringList();
        // The check for a user comes before the insert, so no listing can be left behind.
        QTest::newRow("posting fails before sending") << Call([](ProductsRepository &r) {
            return r.createProduct("Bike", "", "UGX", "New", "", 1, 3, 2, {});
        }) << "Exception: Not authenticated" << QStringList();
        // The photo folder begins with the user's id, and there is none when signed out, so the
        // storage steps are left out.
        QTest::newRow("delete skips the photos, still deletes the row")
            << Call([](ProductsRepository &r) { return doneOf(r.deleteProduct("p1")); }) << "done"
            << QStringList{"DELETE /rest/v1/products?id=eq.p1"};
    }
    void signedOut()
    {
        QFETCH(Call, call);
        QFETCH(QString, outcome);
        QFETCH(QStringList, sent);
        FakeBackend backend;
        // Only the product deletion uses this answer. It is queued for every row so that the table
        // needs no column for it.
        backend.fake().respond({204, {}, {}});
        ProductsRepository repo(backend.client());
        QCOMPARE(::outcome(call(repo)), outcome);
        QCOMPARE(describeAll(backend.fake()), sent);
    }

    void categories()
    {
        // No user is given: the categories can be read while signed out.
        FakeBackend backend;
        // A null sort_order is accepted, and the ids 5 and 2 must stay in the order of the answer.
        backend.fake().respondJson(200, Json::array({Json{{"id", 5}, {"name", "Phones"}, {"sort_order", 9}},
                                                     Json{{"id", 2}, {"name", "Cars"}, {"sort_order", nullptr}}}));
        // Read by the second getCategories call at the end of the test. The queue has to be filled
        // here only in the right order, not at the moment of the call.
        backend.fake().respondJson(200, Json::array({Json{{"id", 5}, {"name", "Phones"}}, Json{{"id", 6}, {"name", nullptr}}}));
        CategoriesRepository repo(backend.client());

        const QList<Category> categories = runTask(repo.getCategories());
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories[0].id(), 5);
        QCOMPARE(categories[1].name(), QStringLiteral("Cars"));
        QCOMPARE(describe(backend.fake().lastRequest()),
                 QStringLiteral("GET /rest/v1/categories?select=*&is_active=eq.true&order=sort_order.desc.nullslast"));

        // One category without a name fails the whole list.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.getCategories()));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestProductsRepository)
#include "tst_products_repository.moc"
