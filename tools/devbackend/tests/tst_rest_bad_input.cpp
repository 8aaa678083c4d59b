// Bad and hostile requests to /rest/v1: each gets a clear error with the right status, and none
// changes anything in the database.
#include "support/backend_client.h"
#include "support/fixture.h"

#include <QTest>

using namespace kavri::devbackend::test;

namespace {

const QString kProduct = QStringLiteral("a0000000-0000-4000-8000-000000000001");

// A fingerprint of the tables the hostile requests aim at, and of the catalogue itself.
QByteArray fingerprint()
{
    // Only the demo rows: tests running beside this one add rows of their own.
    return sqlScalar("select md5((select string_agg(concat_ws('|', id, title, seller_id, price, status, description), ',' "
                     "order by id) from public.products where id like 'a0000000-%') || "
                     "(select string_agg(concat_ws('|', id, first_name, last_name, city), ',' order by id) "
                     "from public.profiles where id like '00000000-0000-4000-8000-%') || "
                     "(select count(*) from pg_class where relnamespace = 'public'::regnamespace)::text || "
                     "(select count(*) from pg_proc where pronamespace = 'public'::regnamespace)::text)");
}

} // namespace

class TestRestBadInput : public QObject
{
    Q_OBJECT

    BackendClient m_client;
    QString m_token;
    QString m_userId;
    int m_casesTried = 0;

private slots:
    void initTestCase()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("bad-input"));
        m_token = accessToken(me);
        m_userId = userId(me);
        QVERIFY(!m_token.isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        const QByteArray own = "{\"seller_id\":\"" + m_userId.toUtf8() + "\",\"title\":\"t\"}";
        // Malformed bodies
        QTest::newRow("malformed JSON") << QByteArray("POST") << u"/rest/v1/products"_qs << QByteArray("{\"title\": ") << 400 << u"PGRST102"_qs;
        QTest::newRow("body not JSON at all") << QByteArray("PATCH") << (u"/rest/v1/products?id=eq."_qs + kProduct) << QByteArray("title=x") << 400 << u"PGRST102"_qs;
        QTest::newRow("array of non-objects") << QByteArray("POST") << u"/rest/v1/products"_qs << QByteArray("[1,2]") << 400 << u"PGRST102"_qs;
        QTest::newRow("array for an update") << QByteArray("PATCH") << (u"/rest/v1/products?id=eq."_qs + kProduct) << QByteArray("[{\"title\":\"x\"}]") << 400 << u"PGRST102"_qs;
        QTest::newRow("rpc body not an object") << QByteArray("POST") << u"/rest/v1/rpc/increment_product_views"_qs << QByteArray("\"x\"") << 400 << u"PGRST102"_qs;
        // Unknown names
        QTest::newRow("unknown table") << QByteArray("GET") << u"/rest/v1/no_such_table"_qs << QByteArray() << 404 << u"PGRST205"_qs;
        QTest::newRow("table in another schema") << QByteArray("GET") << u"/rest/v1/auth.users"_qs << QByteArray() << 404 << u"PGRST205"_qs;
        QTest::newRow("unknown column in select") << QByteArray("GET") << u"/rest/v1/products?select=id,nope"_qs << QByteArray() << 400 << u"42703"_qs;
        QTest::newRow("unknown column in embed") << QByteArray("GET") << (u"/rest/v1/products?select="_qs + enc(u"id,seller:profiles(nope)"_qs)) << QByteArray() << 400 << u"42703"_qs;
        QTest::newRow("unknown column in filter") << QByteArray("GET") << u"/rest/v1/products?nope=eq.1"_qs << QByteArray() << 400 << u"42703"_qs;
        QTest::newRow("unknown column in order") << QByteArray("GET") << u"/rest/v1/products?order=nope.desc"_qs << QByteArray() << 400 << u"42703"_qs;
        QTest::newRow("unknown column in body") << QByteArray("POST") << u"/rest/v1/products"_qs << QByteArray("{\"nope\":1}") << 400 << u"PGRST204"_qs;
        QTest::newRow("unknown column in update") << QByteArray("PATCH") << (u"/rest/v1/products?id=eq."_qs + kProduct) << QByteArray("{\"nope\":1}") << 400 << u"PGRST204"_qs;
        QTest::newRow("unknown embed") << QByteArray("GET") << (u"/rest/v1/products?select="_qs + enc(u"id,nothing(id)"_qs)) << QByteArray() << 400 << u"PGRST200"_qs;
        QTest::newRow("embed without a key") << QByteArray("GET") << (u"/rest/v1/categories?select="_qs + enc(u"id,ads(id)"_qs)) << QByteArray() << 400 << u"PGRST200"_qs;
        QTest::newRow("unknown hint") << QByteArray("GET") << (u"/rest/v1/bookings?select="_qs + enc(u"id,profiles!no_such_fkey(id)"_qs)) << QByteArray() << 400 << u"PGRST200"_qs;
        QTest::newRow("filter on a missing embed") << QByteArray("GET") << u"/rest/v1/products?select=id&seller.first_name=eq.x"_qs << QByteArray() << 400 << u"PGRST108"_qs;
        QTest::newRow("unknown function") << QByteArray("POST") << u"/rest/v1/rpc/no_such_function"_qs << QByteArray("{}") << 404 << u"PGRST202"_qs;
        QTest::newRow("unknown argument") << QByteArray("POST") << u"/rest/v1/rpc/increment_product_views"_qs << QByteArray("{\"product_id\":\"x\",\"extra\":1}") << 404 << u"PGRST202"_qs;
        // Select strings that do not parse
        QTest::newRow("select double comma") << QByteArray("GET") << u"/rest/v1/products?select=id,,title"_qs << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("select unclosed embed") << QByteArray("GET") << (u"/rest/v1/products?select="_qs + enc(u"id,seller:profiles(first_name"_qs)) << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("select stray paren") << QByteArray("GET") << (u"/rest/v1/products?select="_qs + enc(u"id)"_qs)) << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("select unknown cast") << QByteArray("GET") << (u"/rest/v1/products?select="_qs + enc(u"id::regclass"_qs)) << QByteArray() << 400 << u"PGRST100"_qs;
        // Filters and modifiers that do not parse
        QTest::newRow("unknown operator") << QByteArray("GET") << u"/rest/v1/products?title=like2.x"_qs << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("filter without operator") << QByteArray("GET") << u"/rest/v1/products?title=x"_qs << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("bad is value") << QByteArray("GET") << u"/rest/v1/products?title=is.maybe"_qs << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("in without parentheses") << QByteArray("GET") << u"/rest/v1/products?id=in.1,2"_qs << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("bad order direction") << QByteArray("GET") << u"/rest/v1/products?order=title.sideways"_qs << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("limit not a number") << QByteArray("GET") << u"/rest/v1/products?limit=ten"_qs << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("negative offset") << QByteArray("GET") << u"/rest/v1/products?offset=-1"_qs << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("value of the wrong type") << QByteArray("GET") << u"/rest/v1/products?view_count=eq.many"_qs << QByteArray() << 400 << u"22P02"_qs;
        // Injection attempts in identifiers, modifiers and names
        QTest::newRow("sql in select") << QByteArray("GET") << (u"/rest/v1/products?select="_qs + enc(u"id;drop table public.products"_qs)) << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("sql in quoted column") << QByteArray("GET") << (u"/rest/v1/products?select="_qs + enc(u"\"id\\\" from pg_user; --\""_qs)) << QByteArray() << 400 << u"42703"_qs;
        QTest::newRow("sql in alias") << QByteArray("GET") << (u"/rest/v1/products?select="_qs + enc(u"\"x\\\"; delete from products; --\":id"_qs)) << QByteArray() << 200 << QString();
        QTest::newRow("sql in order") << QByteArray("GET") << (u"/rest/v1/products?order="_qs + enc(u"title;delete from public.products"_qs)) << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("sql in order direction") << QByteArray("GET") << (u"/rest/v1/products?order="_qs + enc(u"title.desc;drop table public.products"_qs)) << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("sql in filter column") << QByteArray("GET") << (u"/rest/v1/products?"_qs + enc(u"id=id or 1"_qs) + u"=eq.1"_qs) << QByteArray() << 400 << u"42703"_qs;
        QTest::newRow("sql in embed hint") << QByteArray("GET") << (u"/rest/v1/bookings?select="_qs + enc(u"id,profiles!x;drop(id)"_qs)) << QByteArray() << 400 << u"PGRST100"_qs;
        QTest::newRow("sql in on_conflict") << QByteArray("POST") << (u"/rest/v1/products?on_conflict="_qs + enc(u"id) do nothing; delete from products; --"_qs)) << own << 400 << u"PGRST100"_qs;
        QTest::newRow("sql in columns") << QByteArray("POST") << (u"/rest/v1/products?columns="_qs + enc(u"title\") select 1; --"_qs)) << own << 400 << u"PGRST100"_qs;
        QTest::newRow("sql in body key") << QByteArray("POST") << u"/rest/v1/products"_qs << QByteArray("{\"title\\\") values ('x'); --\":1}") << 400 << u"PGRST204"_qs;
        QTest::newRow("sql in function name") << QByteArray("POST") << (u"/rest/v1/rpc/"_qs + enc(u"increment_product_views(null);drop table products;--"_qs)) << QByteArray("{}") << 404 << u"PGRST202"_qs;
        QTest::newRow("sql in argument name") << QByteArray("POST") << u"/rest/v1/rpc/increment_product_views"_qs << QByteArray("{\"product_id := null); drop table products; --\":1}") << 404 << u"PGRST202"_qs;
        QTest::newRow("sql in or tree") << QByteArray("GET") << (u"/rest/v1/products?or="_qs + enc(u"(id.eq.1) or true; --)"_qs)) << QByteArray() << 400 << u"PGRST100"_qs;
        // Values are only ever data
        QTest::newRow("sql in eq value") << QByteArray("GET") << (u"/rest/v1/products?title=eq."_qs + enc(u"x' or '1'='1"_qs)) << QByteArray() << 200 << QString();
        QTest::newRow("sql in in-list") << QByteArray("GET") << (u"/rest/v1/products?id=in."_qs + enc(u"(\"1') or true; --\",2)"_qs)) << QByteArray() << 200 << QString();
        QTest::newRow("sql in ilike value") << QByteArray("GET") << (u"/rest/v1/products?title=ilike."_qs + enc(u"%'; delete from products; --"_qs)) << QByteArray() << 200 << QString();
        QTest::newRow("sql in update value") << QByteArray("PATCH") << (u"/rest/v1/products?id=eq."_qs + kProduct) << QByteArray("{\"title\":\"x'; delete from products; --\"}") << 204 << QString();
        QTest::newRow("sql in rpc argument") << QByteArray("POST") << u"/rest/v1/rpc/increment_product_views"_qs << QByteArray("{\"product_id\":\"1'); delete from products; --\"}") << 204 << QString();
    }

    void refused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        ++m_casesTried;
        const auto before = fingerprint();
        QVERIFY(!before.isEmpty());
        const auto r = m_client.request(method, path, body, {}, m_token);
        QVERIFY2(r.status == status, qPrintable(r.describe()));
        if (!code.isEmpty()) {
            const auto error = r.object();
            QCOMPARE(error.value(u"code").toString(), code);
            QVERIFY(!error.value(u"message").toString().isEmpty());
            QVERIFY(error.contains(u"details") && error.contains(u"hint"));
        }
        QCOMPARE(fingerprint(), before);
    }

    // Credentials problems are answered before any SQL runs.
    void credentials_data()
    {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no key") << Headers{} << false << 401 << u"No API key found in request"_qs;
        QTest::newRow("wrong key") << Headers{{"apikey", "sb_publishable_wrong"}} << false << 401
                                   << u"Invalid authentication credentials"_qs;
        QTest::newRow("forged token") << Headers{{"Authorization", "Bearer eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.AAAA"}}
                                      << true << 401 << u"JWT cryptographic operation failed"_qs;
        QTest::newRow("schema not exposed") << Headers{{"Accept-Profile", "auth"}} << true << 406
                                            << u"The schema must be one of the following: public"_qs;
    }

    void credentials()
    {
        QFETCH(Headers, headers);
        QFETCH(bool, withKey);
        QFETCH(int, status);
        QFETCH(QString, message);
        ++m_casesTried;
        const auto r = m_client.request("GET", QStringLiteral("/rest/v1/products?select=id"), {}, headers, {}, withKey);
        QCOMPARE(r.status, status);
        QCOMPARE(r.object().value(u"message").toString(), message);
    }

    void expiredTokenNamesTheReason()
    {
        ++m_casesTried;
        // The secret is the development one from the config file the fixture uses.
        const auto r = m_client.request("GET", QStringLiteral("/rest/v1/products?select=id"), {},
                                        {{"Authorization", "Bearer " + expiredToken()}}, {}, true);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.object().value(u"code").toString(), u"PGRST301"_qs);
        QVERIFY(r.header("WWW-Authenticate").contains("JWT expired"));
    }

    void cleanupTestCase() { qInfo("bad-input cases tried: %d", m_casesTried); }

private:
    static QByteArray expiredToken();
};

#include "jwt.h"

#include <QDateTime>

QByteArray TestRestBadInput::expiredToken()
{
    kavri::devbackend::Config config;
    QString error;
    loadFixtureConfig(&config, &error);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return kavri::devbackend::signJwt(QJsonObject{{u"sub"_qs, u"00000000-0000-4000-8000-000000000005"_qs},
                                                  {u"role"_qs, u"authenticated"_qs},
                                                  {u"iat"_qs, now - 7200},
                                                  {u"exp"_qs, now - 3600}},
                                      config.jwtSecret);
}

QTEST_GUILESS_MAIN(TestRestBadInput)
#include "tst_rest_bad_input.moc"
