// What the REST query builder sends for each query shape the repositories use, and how it reads the
// answers. Expected URLs are written the way the official JS client (URLSearchParams) encodes them.

#include "core/backend/backend_error.h"
#include "core/backend/postgrest_client.h"
#include "support/async.h"
#include "support/fake_transport.h"

#include <QtTest>

#include <functional>

using namespace kavri::backend;
using kavri::test::FakeRequestContext;
using kavri::test::runTask;

using Call = std::function<QCoro::Task<Json>(PostgrestClient)>;
// Test table cells are stored in QVariant, so both the call type and Json must be registered as
// metatypes before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {
// The blanks after the commas are deliberate input: the builder has to drop them, and the encoded
// twin below contains none.
const QString kProductSelect = QStringLiteral(
    "*, product_images(image_url, sort_order), seller:profiles(first_name, last_name, profile_photo, "
    "verification_level, rating, trust_badge)");
// Must change together with kProductSelect. Commas become %2C, parentheses %28 and %29, the colon
// %3A, while the star stays as it is.
const QByteArray kProductSelectEncoded =
    "select=*%2Cproduct_images%28image_url%2Csort_order%29%2Cseller%3Aprofiles%28first_name%2Clast_name"
    "%2Cprofile_photo%2Cverification_level%2Crating%2Ctrust_badge%29";
// Ends with a slash because the url cells start directly with the table name or "rpc/".
const QByteArray kRest = "http://127.0.0.1:54321/rest/v1/";
const QByteArray kObject = "application/vnd.pgrst.object+json";

// Adapts count(), which yields a qint64, to the Json result that Call demands. The task is taken
// by value so that it lives in this coroutine's frame until the co_await has finished.
QCoro::Task<Json> countAsJson(QCoro::Task<qint64> task)
{
    const qint64 n = co_await task;
    co_return Json(n);
}

// Answers like a PostgREST server would for the shape of each request.
HttpResponse serverLikeAnswer(const HttpRequest &request)
{
    HttpResponse response;
    response.status = 200;
    // A count request gets its total from the header and has no body. In "0-9/42" the total is 42,
    // the part after the slash.
    if (request.method == "HEAD") {
        response.headers.append(qMakePair(QByteArray("Content-Range"), QByteArray("0-9/42")));
        return response;
    }
    // Rows come back for reads, for functions and for writes that asked for them. The Prefer test
    // uses contains() because an upsert puts "resolution=merge-duplicates," in front of the return
    // part.
    const bool wantsRows = request.method == "GET" || request.url.path().contains(QLatin1String("/rpc/"))
                           || request.header("Prefer").contains("return=representation");
    // A write with return=minimal gets an empty body: 201 for POST, 204 for PATCH and DELETE.
    if (!wantsRows) {
        response.status = request.method == "POST" ? 201 : 204;
        return response;
    }
    // single() asks for the object media type and must get a bare object. Other requests,
    // including a maybeSingle() read, get an array with one row.
    if (request.header("Accept") == "application/vnd.pgrst.object+json")
        response.body = R"({"id":"x1"})";
    else
        response.body = R"([{"id":"x1"}])";
    return response;
}

// Runs the action inside its own try block, so the caller passes a lambda instead of a finished
// result. The text is checked twice, through toString() and through what() read as UTF-8. A failed
// check leaves this helper only, and an exception of another type passes through to the caller.
void expectBackendError(const std::function<void()> &run, int status, const QString &code,
                        const QString &text)
{
    try {
        run();
        QFAIL("expected a BackendError");
    } catch (const BackendError &error) {
        QCOMPARE(error.status(), status);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.toString(), text);
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }
}
} // namespace

// Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once per row of
// that table. Every test function builds its own FakeRequestContext, so canned answers, recorded
// requests and access tokens do not leak from one test or row into the next.
class TestQueryBuilder : public QObject
{
    Q_OBJECT

private slots:
    void sendsQueryShape_data();
    void sendsQueryShape();
    void cleansSelectOnlyOutsideQuotes_data();
    void cleansSelectOnlyOutsideQuotes();
    void singleReadsExactlyOneRow();
    void singleFailsOnServerRefusal();
    void singleFailsWhenServerAnswersAnArray_data();
    void singleFailsWhenServerAnswersAnArray();
    void maybeSingleRead_data();
    void maybeSingleRead();
    void maybeSingleWriteTurnsZeroRowsIntoNone();
    void countReadsContentRange_data();
    void countReadsContentRange();
    void errorBodiesBecomeBackendErrors_data();
    void errorBodiesBecomeBackendErrors();
    void noAnswerIsTransportError();
    void everyRequestIsAuthorized();
    void keepsIntegerAndFractionApart();
    void bodyKeepsKeyOrder();
    void buildersAreValues();
    void rpcAnswers();
};

// One row holds a call and the request it must produce. Cells are filled in the order of the
// addColumn calls, so a new column needs a new cell at the same place in every row. An empty
// prefer cell means the header must be absent, and a null Json body means nothing may be sent as
// body.
void TestQueryBuilder::sendsQueryShape_data()
{
    // The call is stored as a function because the table is filled before the test function has
    // created a context or a client.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("url"); // after the REST base
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("accept");
    // Holds the name of the expected schema header, not its value. Reads use Accept-Profile;
    // writes and functions use Content-Profile.
    QTest::addColumn<QByteArray>("profileHeader");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<Json>("body");

    // Three order() calls end up in one order parameter, joined by encoded commas, and without
    // further arguments each sorts descending with nulls last. range() takes inclusive bounds: 0
    // to 9 gives offset 0 and limit 9 - 0 + 1 = 10.
    QTest::newRow("trending: embeds, eq text and int, ilike, three orders, range")
        << Call([](PostgrestClient db) {
               return db.from("products")
                   .select(kProductSelect)
                   .eq("status", "approved")
                   .eq("category_id", 3)
                   .ilike("location", "%Kampala%")
                   .order("is_sponsored")
                   .order("trending_score")
                   .order("created_at")
                   .range(0, 9)
                   .execute();
           })
        << QByteArray("GET")
        << "products?" + kProductSelectEncoded
               + "&status=eq.approved&category_id=eq.3&location=ilike.%25Kampala%25"
                 "&order=is_sponsored.desc.nullslast%2Ctrending_score.desc.nullslast%2Ccreated_at.desc.nullslast"
                 "&offset=0&limit=10"
        << QByteArray() << QByteArray() << QByteArray("Accept-Profile") << QByteArray() << Json();

    // The pattern gets URL encoding but no pattern escaping, so % and _ keep their wildcard
    // meaning. In "%2550%25+off_sale" the first three characters are the encoded percent sign,
    // followed by the plain digits 50, and the blank has become a plus.
    QTest::newRow("search: user % _ and quotes reach ilike unescaped")
        << Call([](PostgrestClient db) {
               return db.from("products")
                   .select(kProductSelect)
                   .eq("status", "approved")
                   .ilike("title", QStringLiteral("%50% off_sale \"x\"%"))
                   .order("is_sponsored")
                   .order("ranking_score")
                   .limit(30)
                   .execute();
           })
        << QByteArray("GET")
        << "products?" + kProductSelectEncoded
               + "&status=eq.approved&title=ilike.%2550%25+off_sale+%22x%22%25"
                 "&order=is_sponsored.desc.nullslast%2Cranking_score.desc.nullslast&limit=30"
        << QByteArray() << QByteArray() << QByteArray("Accept-Profile") << QByteArray() << Json();

    // Both embeds read the profiles table, so the name after the exclamation mark tells the server
    // which foreign key to follow, and the aliases client and provider keep the two results apart.
    // The mark itself is sent as %21.
    QTest::newRow("bookings: foreign-key hints, aliases")
        << Call([](PostgrestClient db) {
               return db.from("bookings")
                   .select("*, service:services(title), "
                           "client:profiles!bookings_client_id_fkey(first_name, last_name, profile_photo), "
                           "provider:profiles!bookings_provider_id_fkey(first_name, last_name, profile_photo)")
                   .eq("provider_id", "u-1")
                   .order("created_at")
                   .execute();
           })
        << QByteArray("GET")
        << QByteArray("bookings?select=*%2Cservice%3Aservices%28title%29%2Cclient%3Aprofiles%21bookings_client_id_fkey"
                      "%28first_name%2Clast_name%2Cprofile_photo%29%2Cprovider%3Aprofiles%21bookings_provider_id_fkey"
                      "%28first_name%2Clast_name%2Cprofile_photo%29&provider_id=eq.u-1&order=created_at.desc.nullslast")
        << QByteArray() << QByteArray() << QByteArray("Accept-Profile") << QByteArray() << Json();

    // Decoded, the filter reads in.("c1","c2"): texts in a list are quoted, even when they contain
    // nothing special.
    QTest::newRow("conversations: nested embed, in of texts")
        << Call([](PostgrestClient db) {
               return db.from("conversations")
                   .select("*, conversation_participants(user_id, profile:profiles(first_name, last_name, profile_photo))")
                   .in("id", Json::array({"c1", "c2"}))
                   .execute();
           })
        << QByteArray("GET")
        << QByteArray("conversations?select=*%2Cconversation_participants%28user_id%2Cprofile%3Aprofiles%28first_name"
                      "%2Clast_name%2Cprofile_photo%29%29&id=in.%28%22c1%22%2C%22c2%22%29")
        << QByteArray() << QByteArray() << QByteArray("Accept-Profile") << QByteArray() << Json();

    // A single comparison value is not quoted or escaped for the server, unlike the members of
    // in(): commas, parentheses and the lone backslash are only URL encoded. A blank becomes + and
    // a real plus becomes %2B, so the two stay distinct. The int 5 is sent as 5 and the double 5.0
    // as 5.0, and nullptr turns into the word null.
    QTest::newRow("values: commas, parentheses, quotes, backslash, unicode, & = + # ?, int, float, bool, is null")
        << Call([](PostgrestClient db) {
               return db.from("t")
                   .select()
                   .eq("name", QStringLiteral("Hebdon, John (Jr.) \"JJ\" a\\b"))
                   .eq("city", QStringLiteral("Zürich & Co=1+2#x?y"))
                   .eq("count", 5)
                   .eq("price", 5.0)
                   .eq("is_active", false)
                   .neq("note", QStringLiteral("日本 語"))
                   .is("deleted_at", nullptr)
                   .execute();
           })
        << QByteArray("GET")
        << QByteArray("t?select=*&name=eq.Hebdon%2C+John+%28Jr.%29+%22JJ%22+a%5Cb"
                      "&city=eq.Z%C3%BCrich+%26+Co%3D1%2B2%23x%3Fy&count=eq.5&price=eq.5.0&is_active=eq.false"
                      "&note=neq.%E6%97%A5%E6%9C%AC+%E8%AA%9E&deleted_at=is.null")
        << QByteArray() << QByteArray() << QByteArray("Accept-Profile") << QByteArray() << Json();

    // Inside the quotes, a quote or backslash gets a backslash in front: say "hi" becomes "say
    // \"hi\"" and back\slash becomes "back\\slash", before URL encoding. The quotes also keep the
    // text "null" a text. Numbers stay bare, and the repeated 3 is not removed: in.(3,3,4.5).
    QTest::newRow("in: texts quoted and escaped, numbers bare")
        << Call([](PostgrestClient db) {
               return db.from("t")
                   .select("id")
                   .in("id", Json::array({"a,b", "say \"hi\"", "back\\slash", "(x)", "ünï code", "null"}))
                   .in("category_id", Json::array({3, 3, 4.5}))
                   .execute();
           })
        << QByteArray("GET")
        << QByteArray("t?select=id&id=in.%28%22a%2Cb%22%2C%22say+%5C%22hi%5C%22%22%2C%22back%5C%5Cslash%22%2C%22%28x%29"
                      "%22%2C%22%C3%BCn%C3%AF+code%22%2C%22null%22%29&category_id=in.%283%2C3%2C4.5%29")
        << QByteArray() << QByteArray() << QByteArray("Accept-Profile") << QByteArray() << Json();

    // The second argument of order() selects ascending. The null placement is still written out
    // rather than left to the server's default.
    QTest::newRow("categories: bool filter, ascending order keeps nulls last")
        << Call([](PostgrestClient db) {
               return db.from("messages").select().eq("is_active", true).order("created_at", true).execute();
           })
        << QByteArray("GET") << QByteArray("messages?select=*&is_active=eq.true&order=created_at.asc.nullslast")
        << QByteArray() << QByteArray() << QByteArray("Accept-Profile") << QByteArray() << Json();

    // The third argument moves nulls to the front; the second is false here, so the order stays
    // descending.
    QTest::newRow("nulls first on request")
        << Call([](PostgrestClient db) { return db.from("t").select().order("a", false, true).execute(); })
        << QByteArray("GET") << QByteArray("t?select=*&order=a.desc.nullsfirst") << QByteArray() << QByteArray()
        << QByteArray("Accept-Profile") << QByteArray() << Json();

    // With a plain JSON array, zero rows arrive as [] and not as a refusal, so the client can
    // count the rows itself. maybeSingleRead covers what it makes of 0, 1 and 2 rows.
    QTest::newRow("getById: maybe-single read asks for a JSON array")
        << Call([](PostgrestClient db) {
               return db.from("products").select(kProductSelect).eq("id", "p-1").maybeSingle();
           })
        << QByteArray("GET") << "products?" + kProductSelectEncoded + "&id=eq.p-1" << QByteArray()
        << QByteArray("application/json") << QByteArray("Accept-Profile") << QByteArray() << Json();

    // With this media type the server itself enforces the single row; singleFailsOnServerRefusal
    // shows its answer when that does not hold.
    QTest::newRow("single read asks for one object")
        << Call([](PostgrestClient db) { return db.from("seller_metrics").select().eq("seller_id", "u1").single(); })
        << QByteArray("GET") << QByteArray("seller_metrics?select=*&seller_id=eq.u1") << QByteArray() << kObject
        << QByteArray("Accept-Profile") << QByteArray() << Json();

    // HEAD brings no rows, just the headers, and count=exact makes the server put the total into
    // Content-Range. The filters stay in the URL, so the total covers matching rows only.
    QTest::newRow("exact count without rows")
        << Call([](PostgrestClient db) {
               return countAsJson(db.from("products").select().eq("status", "approved").count());
           })
        << QByteArray("HEAD") << QByteArray("products?select=*&status=eq.approved") << QByteArray("count=exact")
        << QByteArray() << QByteArray("Accept-Profile") << QByteArray() << Json();

    // select() is never called here, yet select=* is still sent.
    QTest::newRow("count without select reads all columns")
        << Call([](PostgrestClient db) { return countAsJson(db.from("profiles").count()); })
        << QByteArray("HEAD") << QByteArray("profiles?select=*") << QByteArray("count=exact") << QByteArray()
        << QByteArray("Accept-Profile") << QByteArray() << Json();

    // Without select() after a write, the request carries no select parameter and asks for
    // return=minimal.
    QTest::newRow("insert one map, nothing back")
        << Call([](PostgrestClient db) {
               return db.from("favorites")
                   .insert({{"user_id", "u1"}, {"entity_type", "product"}, {"entity_id", "p1"}})
                   .execute();
           })
        << QByteArray("POST") << QByteArray("favorites") << QByteArray("return=minimal") << QByteArray()
        << QByteArray("Content-Profile") << QByteArray("application/json")
        << Json{{"user_id", "u1"}, {"entity_type", "product"}, {"entity_id", "p1"}};

    // Calling select() after a write changes its meaning: the method stays POST, Prefer switches
    // from return=minimal to return=representation, and the columns to send back go into the URL.
    // single() then adds the object media type.
    QTest::newRow("insert + select + single")
        << Call([](PostgrestClient db) {
               return db.from("products").insert({{"title", "Bike"}, {"price", 12.0}}).select().single();
           })
        << QByteArray("POST") << QByteArray("products?select=*") << QByteArray("return=representation") << kObject
        << QByteArray("Content-Profile") << QByteArray("application/json")
        << Json{{"title", "Bike"}, {"price", 12.0}};

    // The select text of a write goes through the same blank removal and encoding as that of a
    // read.
    QTest::newRow("insert with embed select back")
        << Call([](PostgrestClient db) {
               return db.from("reviews")
                   .insert({{"rating", 5}})
                   .select("*, reviewer:profiles(first_name, last_name, profile_photo)")
                   .single();
           })
        << QByteArray("POST")
        << QByteArray("reviews?select=*%2Creviewer%3Aprofiles%28first_name%2Clast_name%2Cprofile_photo%29")
        << QByteArray("return=representation") << kObject << QByteArray("Content-Profile")
        << QByteArray("application/json") << Json{{"rating", 5}};

    // An empty object is a real body and must not be confused with the null Json that marks a
    // request without one.
    QTest::newRow("insert an empty map")
        << Call([](PostgrestClient db) { return db.from("conversations").insert(Json::object()).select().single(); })
        << QByteArray("POST") << QByteArray("conversations?select=*") << QByteArray("return=representation")
        << kObject << QByteArray("Content-Profile") << QByteArray("application/json") << Json::object();

    // For a list, the columns parameter names the keys of the rows, quoted, and each just once:
    // two rows with the same two keys give two names. A single map, as in the rows above, gets no
    // such parameter.
    QTest::newRow("insert a list names its columns")
        << Call([](PostgrestClient db) {
               return db.from("conversation_participants")
                   .insert(Json::array({Json{{"conversation_id", "c1"}, {"user_id", "u1"}},
                                        Json{{"conversation_id", "c1"}, {"user_id", "u2"}}}))
                   .execute();
           })
        << QByteArray("POST")
        << QByteArray("conversation_participants?columns=%22conversation_id%22%2C%22user_id%22")
        << QByteArray("return=minimal") << QByteArray() << QByteArray("Content-Profile")
        << QByteArray("application/json")
        << Json::array({Json{{"conversation_id", "c1"}, {"user_id", "u1"}},
                        Json{{"conversation_id", "c1"}, {"user_id", "u2"}}});

    // The nullptr entry must reach the body as null. If it were dropped, the server would leave
    // stock_quantity unchanged instead of clearing it.
    QTest::newRow("update + filter, null value kept")
        << Call([](PostgrestClient db) {
               return db.from("products")
                   .update({{"status", "sold"}, {"sold_price", 12.5}, {"stock_quantity", nullptr}})
                   .eq("id", "p1")
                   .execute();
           })
        << QByteArray("PATCH") << QByteArray("products?id=eq.p1") << QByteArray("return=minimal") << QByteArray()
        << QByteArray("Content-Profile") << QByteArray("application/json")
        << Json{{"status", "sold"}, {"sold_price", 12.5}, {"stock_quantity", nullptr}};

    // Filters are separate parameters, which the server combines with AND, so losing one would
    // delete more rows. The body stays empty although Content-Type is sent.
    QTest::newRow("delete + three filters")
        << Call([](PostgrestClient db) {
               return db.from("favorites")
                   .deleteRows()
                   .eq("user_id", "u1")
                   .eq("entity_type", "product")
                   .eq("entity_id", "p1")
                   .execute();
           })
        << QByteArray("DELETE") << QByteArray("favorites?user_id=eq.u1&entity_type=eq.product&entity_id=eq.p1")
        << QByteArray("return=minimal") << QByteArray() << QByteArray("Content-Profile")
        << QByteArray("application/json") << Json();

    // Both preferences share one header, and the test compares the whole text, so resolution has
    // to come before return.
    QTest::newRow("upsert on conflict id")
        << Call([](PostgrestClient db) {
               return db.from("profiles").upsert({{"id", "u1"}, {"email", "a@b.c"}}, "id").execute();
           })
        << QByteArray("POST") << QByteArray("profiles?on_conflict=id")
        << QByteArray("resolution=merge-duplicates,return=minimal") << QByteArray() << QByteArray("Content-Profile")
        << QByteArray("application/json") << Json{{"id", "u1"}, {"email", "a@b.c"}};

    // Without a conflict column there is no on_conflict parameter, and the server falls back to
    // the primary key.
    QTest::newRow("upsert with select back")
        << Call([](PostgrestClient db) { return db.from("profiles").upsert({{"id", "u1"}}).select().execute(); })
        << QByteArray("POST") << QByteArray("profiles?select=*")
        << QByteArray("resolution=merge-duplicates,return=representation") << QByteArray()
        << QByteArray("Content-Profile") << QByteArray("application/json") << Json{{"id", "u1"}};

    // Arguments travel in the body, not in the URL, and a function call sends no Prefer header.
    QTest::newRow("rpc with named arguments")
        << Call([](PostgrestClient db) { return db.rpc("increment_product_views", {{"product_id", "p1"}}); })
        << QByteArray("POST") << QByteArray("rpc/increment_product_views") << QByteArray() << QByteArray()
        << QByteArray("Content-Profile") << QByteArray("application/json") << Json{{"product_id", "p1"}};

    // The default argument has to produce {} and not an empty body.
    QTest::newRow("rpc without arguments sends an empty object")
        << Call([](PostgrestClient db) { return db.rpc("kavri_my_referrals"); })
        << QByteArray("POST") << QByteArray("rpc/kavri_my_referrals") << QByteArray() << QByteArray()
        << QByteArray("Content-Profile") << QByteArray("application/json") << Json::object();

    // The slash and the question mark are percent-encoded, so a table name can neither add a path
    // segment nor start the query early.
    QTest::newRow("table name is one path segment")
        << Call([](PostgrestClient db) { return db.from("a/b?c").select().execute(); })
        << QByteArray("GET") << QByteArray("a%2Fb%3Fc?select=*") << QByteArray() << QByteArray()
        << QByteArray("Accept-Profile") << QByteArray() << Json();
}

void TestQueryBuilder::sendsQueryShape()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, accept);
    QFETCH(QByteArray, profileHeader);
    QFETCH(QByteArray, contentType);
    QFETCH(Json, body);

    FakeRequestContext context;
    // A handler is used instead of one canned answer because the rows need different shapes:
    // single() expects an object, execute() rows, count() a header. An unsuitable answer could
    // make the call throw before the request is checked.
    context.fake().setHandler(serverLikeAnswer);
    runTask(call(PostgrestClient(context)));

    // One builder call must cost exactly one request, which also guarantees that the last request
    // is the one under test.
    QCOMPARE(context.fake().requestCount(), 1);
    const HttpRequest &sent = context.fake().lastRequest();
    QCOMPARE(sent.method, method);
    // Compares the encoded bytes, so a wrong escape such as %20 in place of + fails the row.
    QCOMPARE(sent.url.toEncoded(), kRest + url);
    QCOMPARE(sent.header("Prefer"), prefer);
    // The comparison above cannot tell a missing header from an empty one, so its presence is
    // checked separately.
    QCOMPARE(sent.hasHeader("Prefer"), !prefer.isEmpty());
    QCOMPARE(sent.header("Accept"), accept);
    QCOMPARE(sent.header(profileHeader), QByteArray("public"));
    // Exactly one of the two schema headers may be present, so the one not named in the row must
    // be missing.
    const QByteArray otherProfile = profileHeader == "Accept-Profile" ? "Content-Profile" : "Accept-Profile";
    QVERIFY(!sent.hasHeader(otherProfile));
    QCOMPARE(sent.header("Content-Type"), contentType);
    QCOMPARE(sent.header("apikey"), QByteArray("test-publishable-key"));
    // The body is compared as text and not as parsed JSON, so key order and number spelling count
    // too: 12.0 must not turn into 12.
    if (body.is_null())
        QVERIFY(sent.body.isEmpty());
    else
        QCOMPARE(QString::fromUtf8(sent.body), QString::fromUtf8(dumpJson(body)));
}

void TestQueryBuilder::cleansSelectOnlyOutsideQuotes_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("sent");
    // Blanks go wherever they stand outside quotes, including next to parentheses and at the end.
    QTest::newRow("blanks, tabs and newlines") << "*, a( b ,\tc )\n" << "*,a(b,c)";
    // A quoted column name may contain blanks, and removing them would name a different column.
    QTest::newRow("quoted blank kept") << "id, \"my col\":name" << "id,\"my col\":name";
    // The closing quote ends the protection. The blank between c and d is unquoted, so the two
    // letters join to cd.
    QTest::newRow("after a closed quote blanks drop again") << "\"a b\" , c d" << "\"a b\",cd";
    // U+00A0 is the no-break space, so the check for blanks has to go beyond ASCII.
    QTest::newRow("unicode blank") << QStringLiteral("a,\u00A0b") << "a,b";
}

void TestQueryBuilder::cleansSelectOnlyOutsideQuotes()
{
    QFETCH(QString, select);
    QFETCH(QString, sent);
    FakeRequestContext context;
    context.fake().respondJson(200, Json::array());
    runTask(PostgrestClient(context).from("t").select(select).execute());
    const auto items = kavri::test::queryItems(context.fake().lastRequest().url);
    // Checked before the indexing below; a failed QCOMPARE returns, so items[0] is not read from
    // an empty list.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].first, QStringLiteral("select"));
    QCOMPARE(items[0].second, sent);
}

void TestQueryBuilder::singleReadsExactlyOneRow()
{
    FakeRequestContext context;
    context.fake().respondJson(200, {{"id", "p1"}, {"price", 5.0}});
    const Json row = runTask(PostgrestClient(context).from("products").select().eq("id", "p1").single());
    QCOMPARE(row.at("id").get<QString>(), QStringLiteral("p1"));
    // The price 5.0 must still be a floating-point number after the round trip through JSON text,
    // although its value is whole.
    QVERIFY(row.at("price").is_number_float());
}

void TestQueryBuilder::singleFailsOnServerRefusal()
{
    // The server's own answer when 0 or 2+ rows match the object media type.
    FakeRequestContext context;
    context.fake().respondJson(406, {{"code", "PGRST116"},
                                     {"details", "The result contains 0 rows"},
                                     {"hint", nullptr},
                                     {"message", "Cannot coerce the result to a single JSON object"}});
    // The null hint from the body shows up as the word null in the text, while code, message and
    // details are taken over unchanged.
    expectBackendError(
        [&] { runTask(PostgrestClient(context).from("t").select().single()); }, 406, "PGRST116",
        "PostgrestException(message: Cannot coerce the result to a single JSON object, code: PGRST116, "
        "details: The result contains 0 rows, hint: null)");
}

// Covers a server that answers with an array although one object was requested. A one-row array is
// unwrapped, any other size counts as a failure.
void TestQueryBuilder::singleFailsWhenServerAnswersAnArray_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::newRow("0 rows") << QByteArray("[]") << false;
    QTest::newRow("1 row") << QByteArray(R"([{"id":"a"}])") << true;
    QTest::newRow("2 rows") << QByteArray(R"([{"id":"a"},{"id":"b"}])") << false;
}

void TestQueryBuilder::singleFailsWhenServerAnswersAnArray()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    FakeRequestContext context;
    context.fake().respond({200, {}, body});
    // Both outcomes share one path: returning normally is right only when ok is set, throwing only
    // when it is not. The expected error has status 406 although the fake answered 200, because
    // the client raises it itself.
    try {
        const Json row = runTask(PostgrestClient(context).from("t").select().single());
        QVERIFY(ok);
        QCOMPARE(row.at("id").get<QString>(), QStringLiteral("a"));
    } catch (const BackendError &error) {
        QVERIFY(!ok);
        QCOMPARE(error.code(), QStringLiteral("PGRST116"));
        QCOMPARE(error.status(), 406);
    }
}

// An empty error cell marks a row that must succeed. A null Json in expected then stands for "no
// row found", which is a normal result here and not an error.
void TestQueryBuilder::maybeSingleRead_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Json>("expected");
    QTest::addColumn<QString>("error");
    QTest::newRow("0 rows -> none") << QByteArray("[]") << Json() << QString();
    QTest::newRow("1 row -> the row") << QByteArray(R"([{"id":"a","n":1}])") << Json{{"id", "a"}, {"n", 1}}
                                      << QString();
    // The fake answers 200, so this error is made by the client after counting the rows, and the
    // count of 2 appears in its details.
    QTest::newRow("2 rows -> PGRST116")
        << QByteArray(R"([{"id":"a"},{"id":"b"}])") << Json()
        << "PostgrestException(message: JSON object requested, multiple (or no) rows returned, code: PGRST116, "
           "details: Results contain 2 rows, application/vnd.pgrst.object+json requires 1 row, hint: null)";
}

void TestQueryBuilder::maybeSingleRead()
{
    QFETCH(QByteArray, body);
    QFETCH(Json, expected);
    QFETCH(QString, error);
    FakeRequestContext context;
    context.fake().respond({200, {}, body});
    if (error.isEmpty()) {
        const Json row = runTask(PostgrestClient(context).from("t").select().eq("id", "a").maybeSingle());
        QCOMPARE(row, expected);
    } else {
        // The expected status is 406, not the 200 that was received, so callers see the same
        // status and code as for a refusal by the server.
        expectBackendError([&] { runTask(PostgrestClient(context).from("t").select().maybeSingle()); }, 406,
                           "PGRST116", error);
    }
}

// A write asks for the object media type even with maybeSingle(), unlike a read. Zero matching
// rows therefore arrive as a 406 refusal, which has to be translated into a null result.
void TestQueryBuilder::maybeSingleWriteTurnsZeroRowsIntoNone()
{
    FakeRequestContext context;
    context.fake().respondJson(406, {{"code", "PGRST116"},
                                     {"details", "The result contains 0 rows"},
                                     {"hint", nullptr},
                                     {"message", "Cannot coerce the result to a single JSON object"}});
    const Json none = runTask(
        PostgrestClient(context).from("t").update({{"a", 1}}).eq("id", "x").select().maybeSingle());
    QVERIFY(none.is_null());
    QCOMPARE(context.fake().lastRequest().header("Accept"), kObject);

    // Any other refusal still fails.
    context.fake().respondJson(406, {{"code", "PGRST116"}, {"details", "The result contains 3 rows"},
                                     {"hint", nullptr}, {"message", "Cannot coerce"}});
    // Status 406 and code PGRST116 are the same as in the first answer, so they cannot decide
    // alone. With 3 rows in the details the refusal must surface as an error, or an update that
    // hit several rows would look like one that hit none.
    QVERIFY_THROWS_EXCEPTION(BackendError, runTask(PostgrestClient(context)
                                                       .from("t")
                                                       .update({{"a", 1}})
                                                       .select()
                                                       .maybeSingle()));
}

void TestQueryBuilder::countReadsContentRange_data()
{
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<qint64>("count");
    // The total is the number after the slash, 25, and not the last row index 24.
    QTest::newRow("partial") << QByteArray("0-24/25") << qint64(25);
    // No rows in the range but a known total: zero is a valid count and must not be treated as
    // missing.
    QTest::newRow("empty, counted") << QByteArray("*/0") << qint64(0);
    // Larger than 2147483647, the highest 32-bit signed value, so the count has to stay 64-bit all
    // the way.
    QTest::newRow("large") << QByteArray("0-999/3000000000") << qint64(3000000000);
    // The -1 is just this table's mark for "must throw"; count() is not expected to return it.
    QTest::newRow("not counted") << QByteArray("*/*") << qint64(-1);
    QTest::newRow("missing") << QByteArray() << qint64(-1);
}

void TestQueryBuilder::countReadsContentRange()
{
    QFETCH(QByteArray, contentRange);
    QFETCH(qint64, count);
    FakeRequestContext context;
    HttpResponse answer{200, {}, {}};
    // The "missing" row must send no header at all, not one with an empty value.
    if (!contentRange.isEmpty())
        answer.headers.append(qMakePair(QByteArray("Content-Range"), contentRange));
    context.fake().respond(answer);
    // A successful response without a usable total has to throw, because returning 0 would claim
    // that the table is empty.
    if (count >= 0)
        QCOMPARE(runTask(PostgrestClient(context).from("t").count()), count);
    else
        QVERIFY_THROWS_EXCEPTION(BackendError, runTask(PostgrestClient(context).from("t").count()));
}

// A field that is null or absent reads as an empty string through its accessor but as the word
// null in the full text, so the two forms are listed in separate columns.
void TestQueryBuilder::errorBodiesBecomeBackendErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("text");

    // Plain string literals become QString cells, which suits the text columns; the body cell
    // needs its explicit QByteArray.
    QTest::newRow("unique violation 23505")
        << 409
        << QByteArray(R"({"code":"23505","details":"Key (reporter_id, target_id)=(u1, p1) already exists.","hint":null,)"
                      R"("message":"duplicate key value violates unique constraint \"reports_unique\""})")
        << "duplicate key value violates unique constraint \"reports_unique\"" << "23505"
        << "Key (reporter_id, target_id)=(u1, p1) already exists." << ""
        << "PostgrestException(message: duplicate key value violates unique constraint \"reports_unique\", "
           "code: 23505, details: Key (reporter_id, target_id)=(u1, p1) already exists., hint: null)";
    QTest::newRow("hint present, details null")
        << 404
        << QByteArray(R"({"code":"PGRST202","details":null,"hint":"Try reloading the schema cache.","message":"Could not find the function"})")
        << "Could not find the function" << "PGRST202" << "" << "Try reloading the schema cache."
        << "PostgrestException(message: Could not find the function, code: PGRST202, details: null, "
           "hint: Try reloading the schema cache.)";
    // With the message as the only field, code, details and hint must fall back to empty and the
    // body must still be read as JSON.
    QTest::newRow("gateway: message only")
        << 401 << QByteArray(R"({"message":"No API key found in request"})") << "No API key found in request" << ""
        << "" << ""
        << "PostgrestException(message: No API key found in request, code: null, details: null, hint: null)";
    // A body that does not parse becomes the message itself, without the line break at its end.
    QTest::newRow("not JSON") << 502 << QByteArray("Bad gateway\n") << "Bad gateway" << "" << "" << ""
                              << "PostgrestException(message: Bad gateway, code: null, details: null, hint: null)";
    // With nothing to quote, the message is built from the status code, so it is never blank.
    QTest::newRow("empty body") << 500 << QByteArray() << "Request failed with status 500" << "" << "" << ""
                                << "PostgrestException(message: Request failed with status 500, code: null, "
                                   "details: null, hint: null)";
}

void TestQueryBuilder::errorBodiesBecomeBackendErrors()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(QString, details);
    QFETCH(QString, hint);
    QFETCH(QString, text);
    FakeRequestContext context;
    context.fake().respond({status, {}, body});
    try {
        // Uses a write that expects no rows back, which shows that the error body is read even
        // when a successful answer would be ignored.
        runTask(PostgrestClient(context).from("reports").insert({{"a", 1}}).execute());
        QFAIL("expected a BackendError");
    } catch (const BackendError &error) {
        QCOMPARE(error.service(), BackendError::Service::Rest);
        QCOMPARE(error.status(), status);
        QCOMPARE(error.message(), message);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.details(), details);
        QCOMPARE(error.hint(), hint);
        QCOMPARE(error.toString(), text);
    }
}

// No HTTP response exists here, so there is no status or body to report, and the failure has a
// type of its own instead of BackendError.
void TestQueryBuilder::noAnswerIsTransportError()
{
    FakeRequestContext context;
    context.fake().failNext(QStringLiteral("Connection refused"));
    QVERIFY_THROWS_EXCEPTION(TransportError, runTask(PostgrestClient(context).from("t").select().execute()));
}

void TestQueryBuilder::everyRequestIsAuthorized()
{
    FakeRequestContext context;
    context.fake().setHandler(serverLikeAnswer);
    PostgrestClient db(context);
    runTask(db.from("t").select().execute());
    // Before a user token is set, the publishable key doubles as the bearer token.
    QCOMPARE(context.fake().lastRequest().header("Authorization"), QByteArray("Bearer test-publishable-key"));
    // The token changes after the client was created, and the same client must use it from the
    // next request on, so it may not keep a copy from its construction.
    context.setAccessToken(QByteArray("user-jwt"));
    runTask(db.rpc("f"));
    runTask(db.from("t").count());
    // One authorization for each of the three requests: the select, the function call and the
    // count.
    QCOMPARE(context.authorizeCalls(), 3);
    QCOMPARE(context.fake().lastRequest().header("Authorization"), QByteArray("Bearer user-jwt"));
    // The apikey header keeps the publishable key even when the bearer token belongs to a user.
    QCOMPARE(context.fake().lastRequest().header("apikey"), QByteArray("test-publishable-key"));
}

void TestQueryBuilder::keepsIntegerAndFractionApart()
{
    FakeRequestContext context;
    // The literal decides the type: 5 is an integer, 5.0 and 1e2 are floating-point although their
    // values are whole, and 12345678901234 does not fit into 32 bits.
    context.fake().respond({200, {}, R"([{"id":5,"price":5.0,"big":12345678901234,"neg":-3,"r":1e2}])"});
    const Json rows = runTask(PostgrestClient(context).from("t").select().execute());
    const Json &row = rows.at(0);
    QVERIFY(row.at("id").is_number_integer());
    QVERIFY(!row.at("id").is_number_float());
    QVERIFY(row.at("price").is_number_float());
    QVERIFY(!row.at("price").is_number_integer());
    QCOMPARE(row.at("big").get<qint64>(), qint64(12345678901234));
    QVERIFY(row.at("neg").is_number_integer());
    QVERIFY(row.at("r").is_number_float());

    // An empty 201 is what a write with return=minimal receives, so execute() must accept a
    // missing body.
    context.fake().respond({201, {}, {}});
    runTask(PostgrestClient(context).from("t").insert({{"n", 5}, {"x", 5.0}, {"y", 0.1}}).execute());
    // The same distinction on the way out: 5 and 5.0 keep their spelling, and 0.1 is written in
    // its short form without rounding digits.
    QCOMPARE(context.fake().lastRequest().body, QByteArray(R"({"n":5,"x":5.0,"y":0.1})"));
}

void TestQueryBuilder::bodyKeepsKeyOrder()
{
    FakeRequestContext context;
    // The keys are not in alphabetical order on purpose: a map that sorts its keys would put alpha
    // first and fail the check at the end.
    context.fake().respond({201, {}, R"({"zeta":1,"alpha":2,"id":"p9"})"});
    const Json row = runTask(PostgrestClient(context)
                                 .from("products")
                                 .insert({{"seller_id", "u1"}, {"title", "T"}, {"description", ""},
                                          {"price", 3.5}, {"currency", "USD"}, {"category_id", 2}})
                                 .select()
                                 .single());
    QCOMPARE(context.fake().lastRequest().body,
             QByteArray(R"({"seller_id":"u1","title":"T","description":"","price":3.5,"currency":"USD","category_id":2})"));
    // The first key read back must be the first key received, so order survives parsing as well as
    // writing.
    QCOMPARE(QString::fromStdString(row.begin().key()), QStringLiteral("zeta"));
}

void TestQueryBuilder::buildersAreValues()
{
    FakeRequestContext context;
    context.fake().setHandler(serverLikeAnswer);
    PostgrestClient db(context);
    QueryBuilder base = db.from("products").select().eq("status", "approved");
    // The copy must be independent: the filter and limit added below may not show up in base.
    QueryBuilder narrowed = base;
    // The result of the chain is dropped, so the calls have to change narrowed itself and not just
    // return a modified copy.
    narrowed.eq("category_id", 4).limit(5);
    // Executed twice because running a builder must neither use it up nor add anything to it; both
    // URLs are compared below.
    runTask(base.execute());
    runTask(base.execute());
    runTask(narrowed.execute());
    const auto &sent = context.fake().requests();
    QCOMPARE(sent[0].url, sent[1].url);
    QCOMPARE(sent[0].url.toEncoded(), kRest + "products?select=*&status=eq.approved");
    QCOMPARE(sent[2].url.toEncoded(), kRest + "products?select=*&status=eq.approved&category_id=eq.4&limit=5");
    // A second limit/range replaces the first instead of adding a parameter.
    QueryBuilder paged = db.from("t").select().limit(5).range(10, 19);
    // The limit changes from 5 to 19 - 10 + 1 = 10 and keeps its place, which is why it stands
    // before offset here, unlike after range() alone. The URL is read from request() without
    // running a task.
    QCOMPARE(paged.request().url.toEncoded(), kRest + "t?select=*&limit=10&offset=10");
}

void TestQueryBuilder::rpcAnswers()
{
    FakeRequestContext context;
    PostgrestClient db(context);
    // A function without a result answers 204 with an empty body, which must become a null Json
    // and not a parse error.
    context.fake().respond({204, {}, {}});
    QVERIFY(runTask(db.rpc("mark_conversation_read", {{"p_conversation", "c1"}})).is_null());
    // A null inside a row stays a null value under its key, so at() still finds it.
    context.fake().respond({200, {}, R"([{"category_id":3},{"category_id":null}])"});
    const Json rows = runTask(db.rpc("user_interest_categories", {{"p_user", "u1"}}));
    QVERIFY(rows.at(0).at("category_id").is_number_integer());
    QVERIFY(rows.at(1).at("category_id").is_null());
    // A function can return a bare scalar, so the answer need not be an object or an array.
    context.fake().respond({200, {}, "42"});
    QCOMPARE(runTask(db.rpc("n")).get<int>(), 42);
    context.fake().respondJson(404, {{"code", "PGRST202"}, {"message", "Could not find the function"},
                                     {"details", nullptr}, {"hint", nullptr}});
    // Function calls report a refusal in the same way as table queries, by throwing.
    QVERIFY_THROWS_EXCEPTION(BackendError, runTask(db.rpc("missing")));
}

// The test needs an event loop to run its coroutines but no GUI, so it also runs without a
// display. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestQueryBuilder)
#include "tst_query_builder.moc"
