// Writes and procedures through /rest/v1, each as a freshly signed-up user.
#include "support/backend_client.h"

#include <QTest>

using namespace kavri::devbackend::test;

namespace {

// This listing has to be in the database before the tests run, and it must belong to none of the
// users they sign up. It is favourited, reported and viewed here, and it is the target of the
// writes that must fail.
const QString kAminaProduct = QStringLiteral("a0000000-0000-4000-8000-000000000001");
// The second participant in the conversation test, an id fixed beforehand rather than one returned
// by a sign-up.
const QString kDavid = QStringLiteral("00000000-0000-4000-8000-000000000005");
// What a listing shows (its counters change with every visit, so they are left out).
const QByteArray kListingText =
    "select concat_ws('|', title, seller_id, price, status, description) from public.products where id = $1";
// Asks for the written rows as an array. Without it a successful write has an empty body: 201 for
// an insert, 204 for a patch or a delete.
const Headers kRepresentation = {{"Prefer", "return=representation"}};
// Adds the single-object media type, so the row comes back as a bare object that r.object() can
// read. It also makes the request fail with 406 unless exactly one row is touched, which
// singularWriteRollsBack() depends on.
const Headers kSingleRepresentation = {{"Prefer", "return=representation"},
                                       {"Accept", "application/vnd.pgrst.object+json"}};

} // namespace

// Most checks come in pairs: the HTTP answer first, then sqlScalar() to see what the database
// really holds. Each test signs up its own user, so counts filtered by seller_id or user_id start
// at zero and don't depend on the order of the tests.
class TestRestWrite : public QObject
{
    Q_OBJECT

    BackendClient m_client;

    // Inserts a listing owned by the session's user and returns its id. QVERIFY can't be used in a
    // function that returns a value, so a failure only prints a warning and yields an empty
    // string. Callers therefore have to check the result with isEmpty().
    QString newProduct(const QJsonObject &session, const QString &title)
    {
        const auto r = m_client.post(QStringLiteral("/rest/v1/products?select=*"),
                                     toJson(QJsonObject{{u"seller_id"_qs, userId(session)},
                                                        {u"title"_qs, title},
                                                        {u"price"_qs, 10}}),
                                     kSingleRepresentation, accessToken(session));
        if (r.status != 201)
            qWarning("%s", qPrintable(r.describe()));
        // If the answer holds no id, value() is undefined and toString() turns that into an empty
        // string, which is the failure signal for callers.
        return r.object().value(u"id").toString();
    }

private slots:
    // The same kind of write with and without a Prefer header: the first must bring the stored row
    // back, the second must confirm with a status alone.
    void insertReturnsTheRowOrNothing()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("insert"));
        const auto r = m_client.post(QStringLiteral("/rest/v1/products?select=*"),
                                     toJson(QJsonObject{{u"seller_id"_qs, userId(me)},
                                                        {u"title"_qs, u"Desk lamp"_qs},
                                                        {u"price"_qs, 12.5},
                                                        {u"stock_quantity"_qs, 3},
                                                        {u"description"_qs, QJsonValue::Null}}),
                                     kSingleRepresentation, accessToken(me));
        QCOMPARE(r.status, 201);
        QVERIFY(r.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));
        const auto row = r.object();
        QVERIFY(!row.value(u"id").toString().isEmpty());
        QCOMPARE(row.value(u"price").toDouble(), 12.5);
        QCOMPARE(row.value(u"stock_quantity").toInt(), 3);
        QCOMPARE(row.value(u"status").toString(), u"approved"_qs);  // the column default
        // A missing key would be undefined, for which isNull() is false. The key must therefore be
        // present and hold an explicit null.
        QVERIFY(row.value(u"description").isNull());

        // No Prefer header is sent, so the answer can't show the row. The count in the database is
        // what proves that it was stored.
        const auto minimal = m_client.post(QStringLiteral("/rest/v1/favorites"),
                                           toJson(QJsonObject{{u"user_id"_qs, userId(me)},
                                                              {u"entity_type"_qs, u"product"_qs},
                                                              {u"entity_id"_qs, kAminaProduct}}),
                                           {}, accessToken(me));
        QCOMPARE(minimal.status, 201);
        QVERIFY(minimal.body.isEmpty());
        QCOMPARE(sqlScalar("select count(*) from public.favorites where user_id = $1", {userId(me).toUtf8()}),
                 QByteArray("1"));
    }

    // A list of maps in one request (the two participants of a new conversation).
    void insertArrayAndNestedReadBack()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("chat"));
        // An empty object is a valid insert: every column takes its default, and the generated id
        // is read from the returned row.
        const auto conversation = m_client.post(QStringLiteral("/rest/v1/conversations?select=*"), "{}",
                                                kSingleRepresentation, accessToken(me));
        QCOMPARE(conversation.status, 201);
        const auto id = conversation.object().value(u"id").toString();
        QVERIFY(!id.isEmpty());
        // The columns parameter names the columns to fill, each in double quotes, so the value has
        // to go through enc() before it joins the address. Both rows travel in one request, the
        // user's own and the one for the other participant.
        const auto participants = m_client.post(
            QStringLiteral("/rest/v1/conversation_participants?columns=") + enc(u"\"conversation_id\",\"user_id\""_qs),
            toJson(QJsonArray{QJsonObject{{u"conversation_id"_qs, id}, {u"user_id"_qs, userId(me)}},
                              QJsonObject{{u"conversation_id"_qs, id}, {u"user_id"_qs, kDavid}}}),
            {}, accessToken(me));
        QCOMPARE(participants.status, 201);
        // The embed gives each participant a profile object under the alias "profile". Getting two
        // rows shows that the user can read the other participant's row too, not just their own.
        const auto read = m_client.get(QStringLiteral("/rest/v1/conversation_participants?select=")
                                           + enc(u"user_id,profile:profiles(first_name)"_qs)
                                           + QStringLiteral("&conversation_id=eq.") + id,
                                       {}, accessToken(me));
        QCOMPARE(read.status, 200);
        QCOMPARE(read.array().size(), 2);
    }

    // Keys missing from one object of a list: null without missing=default, the column default with it.
    void missingDefault()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("missing"));
        // Only the first object names a currency, so the two have different keys. The same text is
        // posted twice below, and only the Prefer header decides whether the gap is an error.
        const auto rows = toJson(QJsonArray{
            QJsonObject{{u"seller_id"_qs, userId(me)}, {u"title"_qs, u"first"_qs}, {u"currency"_qs, u"USD"_qs}},
            QJsonObject{{u"seller_id"_qs, userId(me)}, {u"title"_qs, u"second"_qs}}});
        const auto withNull = m_client.post(QStringLiteral("/rest/v1/products"), rows, {}, accessToken(me));
        QCOMPARE(withNull.status, 400);
        QCOMPARE(withNull.object().value(u"code").toString(), u"23502"_qs);  // currency is not null
        // The first object was valid by itself, yet it must not be stored either: the list is
        // inserted as a whole or not at all. This also leaves the user without listings before the
        // second attempt.
        QCOMPARE(sqlScalar("select count(*) from public.products where seller_id = $1", {userId(me).toUtf8()}),
                 QByteArray("0"));

        // Two preferences share one header, separated by a comma. The rows are expected back in
        // the order they were sent, since the checks below go by index.
        const auto withDefault = m_client.post(QStringLiteral("/rest/v1/products?select=title,currency"), rows,
                                               {{"Prefer", "return=representation,missing=default"}}, accessToken(me));
        QCOMPARE(withDefault.status, 201);
        const auto out = withDefault.array();
        QCOMPARE(out.size(), 2);
        // A value that was given must survive. The default may fill only the gap in the second
        // object, where UGX is expected.
        QCOMPARE(out.at(0).toObject().value(u"currency").toString(), u"USD"_qs);
        QCOMPARE(out.at(1).toObject().value(u"currency").toString(), u"UGX"_qs);
    }

    void upsertMergesOnConflict()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("upsert"));
        const auto id = userId(me);
        const Headers merge = {{"Prefer", "resolution=merge-duplicates,return=representation"}};
        // on_conflict names the column that decides whether a row already exists. With
        // merge-duplicates a match is updated instead of being refused as a duplicate key.
        const auto r = m_client.post(QStringLiteral("/rest/v1/profiles?on_conflict=id&select=id,first_name,city"),
                                     toJson(QJsonObject{{u"id"_qs, id}, {u"user_id"_qs, id},
                                                        {u"first_name"_qs, u"Zed"_qs}, {u"city"_qs, u"Jinja"_qs}}),
                                     merge, accessToken(me));
        QCOMPARE(r.status, 201);
        QCOMPARE(r.array().size(), 1);
        QCOMPARE(r.array().first().toObject().value(u"first_name").toString(), u"Zed"_qs);
        // This row certainly exists by now, so the request has to take the update path. It leaves
        // out first_name on purpose, to show that a merge writes only the columns it was sent.
        const auto again = m_client.post(QStringLiteral("/rest/v1/profiles?on_conflict=id"),
                                         toJson(QJsonObject{{u"id"_qs, id}, {u"user_id"_qs, id}, {u"city"_qs, u"Gulu"_qs}}),
                                         {{"Prefer", "resolution=merge-duplicates"}}, accessToken(me));
        // The status is 201 even though the row was merged and not created, so a client can't tell
        // the two apart by it.
        QCOMPARE(again.status, 201);
        // Zed comes from the first request and Gulu from the second. Had the merge cleared
        // first_name, the whole concatenation would be null in SQL and the comparison would fail.
        QCOMPARE(sqlScalar("select first_name || '/' || city from public.profiles where id = $1", {id.toUtf8()}),
                 QByteArray("Zed/Gulu"));
        QCOMPARE(sqlScalar("select count(*) from public.profiles where id = $1", {id.toUtf8()}), QByteArray("1"));
    }

    // The steps build on one listing: it is created, patched twice and finally deleted, so the
    // delete has to stay last.
    void updateAndDeleteOwnRows()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("update"));
        const auto id = newProduct(me, QStringLiteral("Old title"));
        QVERIFY(!id.isEmpty());
        const auto patch = m_client.patch(QStringLiteral("/rest/v1/products?id=eq.") + id,
                                          toJson(QJsonObject{{u"title"_qs, u"New title"_qs}, {u"price"_qs, 99}}), {},
                                          accessToken(me));
        QCOMPARE(patch.status, 204);
        // The price was sent as 99 but reads back as 99.00, because the column keeps two decimals
        // when it is turned into text.
        QCOMPARE(sqlScalar("select title || ' ' || price from public.products where id = $1", {id.toUtf8()}),
                 QByteArray("New title 99.00"));

        // Asking for the representation changes the status from 204 to 200, and select trims the
        // returned row to the two named columns.
        const auto patched = m_client.patch(QStringLiteral("/rest/v1/products?id=eq.") + id + QStringLiteral("&select=id,status"),
                                            toJson(QJsonObject{{u"status"_qs, u"paused"_qs}}), kRepresentation,
                                            accessToken(me));
        QCOMPARE(patched.status, 200);
        QCOMPARE(patched.array().first().toObject().value(u"status").toString(), u"paused"_qs);

        // The deleted row is returned as it was, so the size of the array tells how many rows the
        // filter removed.
        const auto removed = m_client.del(QStringLiteral("/rest/v1/products?id=eq.") + id, kRepresentation, accessToken(me));
        QCOMPARE(removed.status, 200);
        QCOMPARE(removed.array().size(), 1);
        QCOMPARE(sqlScalar("select count(*) from public.products where id = $1", {id.toUtf8()}), QByteArray("0"));
    }

    // Row rules decide: another user's listing is neither changed nor deleted, and nothing says it exists.
    void cannotChangeAnothersListing()
    {
        // Taken before any attempt, so that the last line can show that none of them, the delete
        // included, left a mark on the listing.
        const auto before = sqlScalar(kListingText, {kAminaProduct.toUtf8()});
        const auto me = m_client.signUpFresh(QStringLiteral("intruder"));
        const auto patch = m_client.patch(QStringLiteral("/rest/v1/products?id=eq.") + kAminaProduct,
                                          toJson(QJsonObject{{u"title"_qs, u"hijacked"_qs}}), kRepresentation,
                                          accessToken(me));
        // The rule hides the row from the update, so this looks just like a filter that matched
        // nothing: success with an empty array and no error.
        QCOMPARE(patch.status, 200);
        QCOMPARE(patch.array().size(), 0);
        // Without a representation the answer is 204 whether or not a row was deleted, so only the
        // final comparison can tell that the listing is still there.
        const auto del = m_client.del(QStringLiteral("/rest/v1/products?id=eq.") + kAminaProduct, {}, accessToken(me));
        QCOMPARE(del.status, 204);
        // An insert has no existing row to hide, so here the rule does raise an error: a user may
        // not create a listing under another seller's id.
        const auto steal = m_client.post(QStringLiteral("/rest/v1/products"),
                                         toJson(QJsonObject{{u"seller_id"_qs, u"00000000-0000-4000-8000-000000000002"_qs},
                                                            {u"title"_qs, u"in Amina's name"_qs}}),
                                         {}, accessToken(me));
        QCOMPARE(steal.status, 403);
        QCOMPARE(steal.object().value(u"code").toString(), u"42501"_qs);
        // No token is passed, so this runs as a guest. The database code is the same 42501 as
        // above, but the status becomes 401, which tells the client to sign in, instead of 403.
        const auto anonymous = m_client.post(QStringLiteral("/rest/v1/products"), toJson(QJsonObject{{u"title"_qs, u"x"_qs}}));
        QCOMPARE(anonymous.status, 401);
        QCOMPARE(anonymous.object().value(u"code").toString(), u"42501"_qs);
        QCOMPARE(sqlScalar(kListingText, {kAminaProduct.toUtf8()}), before);
    }

    void repeatedReportIsAConflict()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("report"));
        const auto body = toJson(QJsonObject{{u"reporter_id"_qs, userId(me)},
                                             {u"target_type"_qs, u"product"_qs},
                                             {u"target_id"_qs, kAminaProduct},
                                             {u"reason"_qs, u"Scam or fraud"_qs},
                                             {u"details"_qs, QJsonValue::Null}});
        // The first report has to succeed, otherwise the 409 below would not prove that the
        // repetition caused it.
        QCOMPARE(m_client.post(QStringLiteral("/rest/v1/reports"), body, {}, accessToken(me)).status, 201);
        const auto second = m_client.post(QStringLiteral("/rest/v1/reports"), body, {}, accessToken(me));
        QCOMPARE(second.status, 409);
        const auto error = second.object();
        // 23505 is PostgreSQL's unique violation, reported over HTTP as 409.
        QCOMPARE(error.value(u"code").toString(), u"23505"_qs);
        // Only the presence of the keys is checked, because details and hint may be null.
        QVERIFY(error.contains(u"message") && error.contains(u"details") && error.contains(u"hint"));
    }

    // A singular write that touches other than one row is refused and undone.
    void singularWriteRollsBack()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("single"));
        QVERIFY(!newProduct(me, QStringLiteral("one")).isEmpty());
        QVERIFY(!newProduct(me, QStringLiteral("two")).isEmpty());
        // The filter matches both listings, while the single-object Accept type allows exactly
        // one.
        const auto r = m_client.patch(QStringLiteral("/rest/v1/products?seller_id=eq.") + userId(me),
                                      toJson(QJsonObject{{u"title"_qs, u"same"_qs}}), kSingleRepresentation, accessToken(me));
        QCOMPARE(r.status, 406);
        QCOMPARE(r.object().value(u"code").toString(), u"PGRST116"_qs);
        // The status alone would not show whether the update was kept. Neither listing may carry
        // the new title afterwards.
        QCOMPARE(sqlScalar("select count(*) from public.products where seller_id = $1 and title = 'same'",
                           {userId(me).toUtf8()}),
                 QByteArray("0"));
    }

    // Search text goes into ilike unescaped: "%" and "_" typed by the user act as wildcards, and
    // quotes, commas and parentheses are plain characters of the value.
    void ilikeTakesUserWildcards_data()
    {
        QTest::addColumn<QString>("typed");
        // QCOMPARE on lists also compares the order, so the titles have to be written in the
        // ascending order that the query asks for.
        QTest::addColumn<QStringList>("found");
        // The test wraps the text in "%", so "100%" is sent as "%100%%". The typed percent sign
        // then matches any text, including none, which is why "100 cotton" is found as well.
        QTest::newRow("percent") << u"100%"_qs << QStringList{u"100 cotton"_qs, u"100% cotton"_qs};
        // An underscore stands for any single character, so "a_b" finds "axb" too.
        QTest::newRow("underscore") << u"a_b"_qs << QStringList{u"a_b"_qs, u"axb"_qs};
        QTest::newRow("case") << u"COTTON"_qs << QStringList{u"100 cotton"_qs, u"100% cotton"_qs};
        QTest::newRow("reserved characters") << u"O'Brien's \"best\", (x)"_qs << QStringList{u"O'Brien's \"best\", (x)"_qs};
        QTest::newRow("nothing") << u"zzz"_qs << QStringList{};
    }

    void ilikeTakesUserWildcards()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // The function runs once for each data row. Keeping the session static means that the
        // sign-up and the five inserts happen only the first time, and every row then searches the
        // same five titles.
        static QJsonObject me;
        if (me.isEmpty()) {
            me = m_client.signUpFresh(QStringLiteral("search"));
            for (const auto &title : {u"100% cotton"_qs, u"100 cotton"_qs, u"a_b"_qs, u"axb"_qs, u"O'Brien's \"best\", (x)"_qs})
                QVERIFY(!newProduct(me, title).isEmpty());
        }
        // The seller filter keeps listings of other users out of the result, and enc() keeps the
        // reserved characters in the typed text from being read as part of the address.
        const auto r = m_client.get(QStringLiteral("/rest/v1/products?select=title&order=title.asc&seller_id=eq.") + userId(me)
                                    + QStringLiteral("&title=ilike.") + enc(u'%' + typed + u'%'));
        QVERIFY2(r.status == 200, qPrintable(r.describe()));
        QStringList titles;
        for (const auto &v : r.array())
            titles << v.toObject().value(u"title").toString();
        QCOMPARE(titles, found);
    }

    void procedures()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("rpc"));
        // The counter belongs to a shared listing, so the test notes its value first and later
        // asks only that it has grown, not by how much.
        const auto views = sqlScalar("select view_count from public.products where id = $1", {kAminaProduct.toUtf8()}).toInt();
        const auto inc = m_client.post(QStringLiteral("/rest/v1/rpc/increment_product_views"),
                                       toJson(QJsonObject{{u"product_id"_qs, kAminaProduct}}));
        QCOMPARE(inc.status, 204);  // void; guests may call it
        QVERIFY(sqlScalar("select view_count from public.products where id = $1", {kAminaProduct.toUtf8()}).toInt() > views);

        // A fresh user may have no interests yet, so only the shape is checked: a set of rows
        // arrives as an array even when it is empty.
        const auto interests = m_client.post(QStringLiteral("/rest/v1/rpc/user_interest_categories"),
                                             toJson(QJsonObject{{u"p_user"_qs, userId(me)}}), {}, accessToken(me));
        QCOMPARE(interests.status, 200);
        QVERIFY(interests.json().isArray());

        // The body is empty, which has to be accepted as a call without arguments. The result is
        // one object, not an array of one.
        const auto referrals = m_client.post(QStringLiteral("/rest/v1/rpc/kavri_my_referrals"), {}, {}, accessToken(me));
        QCOMPARE(referrals.status, 200);
        QVERIFY2(referrals.json().isObject(), referrals.body.constData());
        QVERIFY(referrals.object().contains(u"code"));

        // A refusal raised by the procedure keeps its message for the client to show.
        const auto refused = m_client.post(QStringLiteral("/rest/v1/rpc/kavri_apply_verification"),
                                           toJson(QJsonObject{{u"p_legal_name"_qs, u"Zed Person"_qs},
                                                              {u"p_business_name"_qs, QJsonValue::Null},
                                                              {u"p_note"_qs, QJsonValue::Null},
                                                              {u"p_documents"_qs, QJsonArray{}}}),
                                           {}, accessToken(me));
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.object().value(u"message").toString(), u"Attach at least one legal document."_qs);

        // An unknown function is a 404 with a code of its own, so a client can tell it from an
        // error raised inside a procedure.
        const auto unknown = m_client.post(QStringLiteral("/rest/v1/rpc/no_such_function"), "{}", {}, accessToken(me));
        QCOMPARE(unknown.status, 404);
        QCOMPARE(unknown.object().value(u"code").toString(), u"PGRST202"_qs);

        // The same function as above, called with GET: the argument moves from the JSON body into
        // the query string, and the result must again be an array.
        const auto viaGet = m_client.get(QStringLiteral("/rest/v1/rpc/user_interest_categories?p_user=") + userId(me), {},
                                         accessToken(me));
        QCOMPARE(viaGet.status, 200);
        QVERIFY(viaGet.json().isArray());
    }
};

// Generates a main() with a QCoreApplication, so the tests run without a display. The .moc file
// has to be included after it because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRestWrite)
#include "tst_rest_write.moc"
