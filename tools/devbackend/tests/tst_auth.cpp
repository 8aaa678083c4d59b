// The auth service at /auth/v1 against the fixture server.
#include "support/backend_client.h"
#include "support/fixture.h"

#include "jwt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace kavri::devbackend;
using namespace kavri::devbackend::test;

namespace {

// Reads the secret from the configuration file on every call, so signatures are checked against
// the configured value and not a copy kept in the tests.
QByteArray jwtSecret()
{
    kavri::devbackend::Config config;
    QString error;
    loadFixtureConfig(&config, &error);
    return config.jwtSecret;
}

// 56 random bytes become 112 hex characters, which fits PKCE's range of 43 to 128 and uses only
// characters it allows in a verifier.
QString newVerifier()
{
    QByteArray raw(56, Qt::Uninitialized);
    for (auto &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// The S256 form of PKCE: the hash covers the verifier's text, not the 56 bytes its hex digits
// stand for.
QString challengeOf(const QString &verifier)
{
    return QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
}

QString uniquePhone()
{
    // The upper bound is exclusive, so the suffix runs from 10000000 to 99999998 and always has
    // eight digits.
    return QStringLiteral("+2567%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
}

// The last match of a pattern in the server log (codes and links are written there).
QString fromLog(const QString &pattern)
{
    const auto log = serverLog();
    QString last;
    // The pattern needs one capturing group, whose text is returned. The log is read afresh for
    // each call and grows over the run, so patterns should name the phone number or address they
    // are about. No match gives a null string.
    auto it = QRegularExpression(pattern).globalMatch(log);
    while (it.hasNext())
        last = it.next().captured(1);
    return last;
}

} // namespace

// Qt Test runs each private slot as a test on one object, and a slot ending in _data supplies the
// rows for the slot it is named after. The shared client remembers no login: a user's token is
// passed with each call, so tests influence each other only through the server's state. Most tests
// create their own account, while some rely on the amina, brian and david accounts being present
// on the server beforehand.
class TestAuth : public QObject
{
    Q_OBJECT

    BackendClient m_client;

    // The grant goes into the query and the credentials into the JSON body. No user token is
    // passed, so the publishable key serves as the bearer.
    Response token(const QString &grant, const QJsonObject &body, const Headers &h = {})
    {
        return m_client.post(QStringLiteral("/auth/v1/token?grant_type=") + grant, toJson(body), h);
    }

    // Checks the parts that every grant's session must have. A failed check marks the running test
    // as failed but returns only from this helper, so the caller carries on with its next line.
    static void verifySession(const QJsonObject &s)
    {
        QVERIFY(!s.value(u"access_token").toString().isEmpty());
        QVERIFY(!s.value(u"refresh_token").toString().isEmpty());
        QCOMPARE(s.value(u"token_type").toString(), u"bearer"_qs);
        QCOMPARE(s.value(u"expires_in").toInt(), 3600);
        // expires_at is an absolute time in seconds. A difference of up to 59 seconds is accepted,
        // which leaves room for a slow request between the server's clock reading and this one.
        QVERIFY(qAbs(qint64(s.value(u"expires_at").toDouble()) - (QDateTime::currentSecsSinceEpoch() + 3600)) < 60);
        QVERIFY(s.value(u"user").toObject().contains(u"id"));
    }

private slots:
    void signUpGivesASessionWithTheClaims()
    {
        // The capital letter in the prefix matters: the comparisons with email.toLower() below
        // show that the server lower-cases the address in both the user object and the token.
        const auto email = BackendClient::uniqueEmail(QStringLiteral("Signup"));
        const auto r = m_client.post(QStringLiteral("/auth/v1/signup"),
                                     toJson(QJsonObject{{u"email"_qs, email},
                                                        {u"password"_qs, u"pass-word-1"_qs},
                                                        {u"data"_qs, QJsonObject{{u"first_name"_qs, u"Ann"_qs}}}}));
        QCOMPARE(r.status, 200);
        const auto session = r.object();
        verifySession(session);
        const auto user = session.value(u"user").toObject();
        QCOMPARE(user.value(u"email").toString(), email.toLower());
        QCOMPARE(user.value(u"aud").toString(), u"authenticated"_qs);
        QVERIFY(!user.value(u"email_confirmed_at").isNull());
        QCOMPARE(user.value(u"user_metadata").toObject().value(u"first_name").toString(), u"Ann"_qs);
        QCOMPARE(user.value(u"app_metadata").toObject().value(u"provider").toString(), u"email"_qs);
        QVERIFY(user.value(u"identities").isArray());

        // Verifying with the configured secret shows that the token was signed with it; the claims
        // are then compared with the user object from the same response.
        const auto check = verifyJwt(session.value(u"access_token").toString().toUtf8(), jwtSecret());
        QVERIFY2(check.ok, qPrintable(check.error));
        const auto c = check.claims;
        QCOMPARE(c.value(u"sub").toString(), user.value(u"id").toString());
        QCOMPARE(c.value(u"role").toString(), u"authenticated"_qs);
        QCOMPARE(c.value(u"aud").toString(), u"authenticated"_qs);
        QCOMPARE(c.value(u"email").toString(), email.toLower());
        // The token's own lifetime has to agree with the expires_in of 3600 that verifySession
        // checked in the response.
        QCOMPARE(qint64(c.value(u"exp").toDouble()) - qint64(c.value(u"iat").toDouble()), qint64(3600));
        QVERIFY(!c.value(u"session_id").toString().isEmpty());
        QCOMPARE(c.value(u"aal").toString(), u"aal1"_qs);
        QCOMPARE(c.value(u"amr").toArray().first().toObject().value(u"method").toString(), u"password"_qs);
        QVERIFY(c.value(u"app_metadata").isObject() && c.value(u"user_metadata").isObject());

        // The profile row exists for the new user and the token reads it as that user.
        const auto profile = m_client.get(QStringLiteral("/rest/v1/profiles?select=id&id=eq.") + user.value(u"id").toString(),
                                          {{"Accept", "application/vnd.pgrst.object+json"}}, accessToken(session));
        // The Accept header asks for a single object. By PostgREST's convention that fails unless
        // exactly one row matches, so 200 also proves that the row is there and visible to this
        // user.
        QCOMPARE(profile.status, 200);
    }

    void signUpErrors_data()
    {
        // Each row gives the request body, the HTTP status and the error name. The two "taken"
        // rows need david's account to exist already.
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("taken address") << QJsonObject{{u"email"_qs, u"david@kavri.local"_qs}, {u"password"_qs, u"whatever-1"_qs}}
                                       << 422 << u"user_already_exists"_qs;
        QTest::newRow("same address other case") << QJsonObject{{u"email"_qs, u"DAVID@kavri.local"_qs}, {u"password"_qs, u"whatever-1"_qs}}
                                                 << 422 << u"user_already_exists"_qs;
        // The address is fresh and well formed, so the five-character password is the only thing
        // left to refuse.
        QTest::newRow("short password") << QJsonObject{{u"email"_qs, BackendClient::uniqueEmail(u"weak"_qs)}, {u"password"_qs, u"12345"_qs}}
                                        << 422 << u"weak_password"_qs;
        QTest::newRow("bad address") << QJsonObject{{u"email"_qs, u"not-an-address"_qs}, {u"password"_qs, u"whatever-1"_qs}}
                                     << 400 << u"email_address_invalid"_qs;
    }

    void signUpErrors()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // The version header selects the error shape in which "code" is the error's name. Without
        // it "code" is the HTTP number and the name is under "error_code", as passwordSignIn
        // shows.
        const auto r = m_client.post(QStringLiteral("/auth/v1/signup"), toJson(body),
                                     {{"X-Supabase-Api-Version", "2024-01-01"}});
        QCOMPARE(r.status, status);
        QCOMPARE(r.object().value(u"code").toString(), code);
        QVERIFY(!r.object().value(u"message").toString().isEmpty());
    }

    void passwordSignIn()
    {
        const auto ok = token(QStringLiteral("password"),
                              QJsonObject{{u"email"_qs, u"amina@kavri.local"_qs}, {u"password"_qs, u"amina-demo-2026"_qs}});
        QCOMPARE(ok.status, 200);
        verifySession(ok.object());

        // Both error shapes: the legacy one, and the one clients ask for with the API version header.
        const auto legacy = token(QStringLiteral("password"),
                                  QJsonObject{{u"email"_qs, u"amina@kavri.local"_qs}, {u"password"_qs, u"wrong"_qs}});
        QCOMPARE(legacy.status, 400);
        // The whole object is compared, so an extra or missing member fails the test as well as a
        // wrong value.
        QCOMPARE(legacy.object(), (QJsonObject{{u"code"_qs, 400},
                                               {u"error_code"_qs, u"invalid_credentials"_qs},
                                               {u"msg"_qs, u"Invalid login credentials"_qs}}));
        // An address without an account gets the same error name and text as a wrong password, so
        // the answer does not tell which accounts exist.
        const auto versioned = token(QStringLiteral("password"),
                                     QJsonObject{{u"email"_qs, u"nobody@kavri.local"_qs}, {u"password"_qs, u"wrong"_qs}},
                                     {{"X-Supabase-Api-Version", "2024-01-01"}});
        QCOMPARE(versioned.status, 400);
        QCOMPARE(versioned.object(), (QJsonObject{{u"code"_qs, u"invalid_credentials"_qs},
                                                  {u"message"_qs, u"Invalid login credentials"_qs}}));
        // An unknown grant type is refused by itself, before any credentials could matter: the
        // body is empty.
        const auto grant = token(QStringLiteral("magic"), QJsonObject{});
        QCOMPARE(grant.status, 400);
    }

    // Each refresh gives a new refresh token; an old one used again ends the whole session.
    void refreshTokensRotate()
    {
        const auto first = m_client.signUpFresh(QStringLiteral("refresh"));
        const auto t1 = first.value(u"refresh_token").toString();
        const auto r2 = token(QStringLiteral("refresh_token"), QJsonObject{{u"refresh_token"_qs, t1}});
        QCOMPARE(r2.status, 200);
        verifySession(r2.object());
        const auto t2 = r2.object().value(u"refresh_token").toString();
        QVERIFY(t2 != t1);
        // Reads the session id from the signed access token, because that claim is what ties
        // tokens of one session together across refreshes.
        const auto sessionOf = [](const QJsonObject &s) {
            return verifyJwt(s.value(u"access_token").toString().toUtf8(), jwtSecret()).claims.value(u"session_id");
        };
        QCOMPARE(sessionOf(r2.object()), sessionOf(first));

        // This second rotation is needed for the reuse check below. With only one, t1 would still
        // be the parent of the active token, and presenting it would succeed, as
        // refreshParentReuse shows.
        const auto r3 = token(QStringLiteral("refresh_token"), QJsonObject{{u"refresh_token"_qs, t2}});
        QCOMPARE(r3.status, 200);
        const auto t3 = r3.object().value(u"refresh_token").toString();

        const auto reused = token(QStringLiteral("refresh_token"), QJsonObject{{u"refresh_token"_qs, t1}},
                                  {{"X-Supabase-Api-Version", "2024-01-01"}});
        // By now t1 is two steps behind the active t3, so it counts as reuse and not as a repeated
        // request after a lost answer.
        QCOMPARE(reused.status, 400);
        QCOMPARE(reused.object().value(u"code").toString(), u"refresh_token_already_used"_qs);
        // The reuse ended the session: its newest token and access token are dead too.
        const auto after = token(QStringLiteral("refresh_token"), QJsonObject{{u"refresh_token"_qs, t3}},
                                 {{"X-Supabase-Api-Version", "2024-01-01"}});
        QCOMPARE(after.status, 400);
        QCOMPARE(after.object().value(u"code").toString(), u"refresh_token_not_found"_qs);
        // The access token has hardly aged and its signature is still good, so the 403 shows that
        // the server also looks up whether the session still exists.
        QCOMPARE(m_client.get(QStringLiteral("/auth/v1/user"), {}, accessToken(r3.object())).status, 403);

        // A token that was never issued gets the same error name as one whose session has ended.
        const auto unknown = token(QStringLiteral("refresh_token"), QJsonObject{{u"refresh_token"_qs, u"nope"_qs}},
                                   {{"X-Supabase-Api-Version", "2024-01-01"}});
        QCOMPARE(unknown.object().value(u"code").toString(), u"refresh_token_not_found"_qs);
    }

    // A client that lost the answer of its last refresh presents the previous token again: the
    // parent of the active token gets the active session back; anything older ends the session.
    void refreshParentReuse_data()
    {
        QTest::addColumn<int>("rotations");      // refreshes after sign-up: tokens t0 .. t<rotations>
        QTest::addColumn<bool>("endFamilyFirst"); // t0 is presented first (a grand-parent by then)
        QTest::addColumn<int>("presented");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // One rotation gives t0 and t1. Token 0 is the parent of the active t1, so it is accepted.
        QTest::newRow("parent of the active token") << 1 << false << 0 << 200 << QString();
        // Two rotations give t0, t1 and t2. Token 1 is the parent of t2, so the rule holds away
        // from the start of the chain too.
        QTest::newRow("parent, deeper in the chain") << 2 << false << 1 << 200 << QString();
        // The same chain as above, but token 0 is two steps behind t2 and ends the session.
        QTest::newRow("grand-parent") << 2 << false << 0 << 400 << u"refresh_token_already_used"_qs;
        // Token 1 would be accepted as in the second row, but presenting t0 first has ended the
        // session. The error is therefore "not found" and not "already used".
        QTest::newRow("parent after the session ended") << 2 << true << 1 << 400 << u"refresh_token_not_found"_qs;
    }

    void refreshParentReuse()
    {
        QFETCH(int, rotations);
        QFETCH(bool, endFamilyFirst);
        QFETCH(int, presented);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Sends the version header each time, so the name in "code" can be compared directly.
        const auto refresh = [this](const QString &t) {
            return token(QStringLiteral("refresh_token"), QJsonObject{{u"refresh_token"_qs, t}},
                         {{"X-Supabase-Api-Version", "2024-01-01"}});
        };
        const auto sessionOf = [](const QJsonObject &s) {
            return verifyJwt(s.value(u"access_token").toString().toUtf8(), jwtSecret()).claims.value(u"session_id").toString();
        };
        const auto first = m_client.signUpFresh(QStringLiteral("reuse"));
        QStringList tokens{first.value(u"refresh_token").toString()};
        // Each round refreshes with the newest token and appends its successor, so afterwards the
        // list holds rotations + 1 tokens, with the active one last.
        for (int i = 0; i < rotations; ++i) {
            const auto r = refresh(tokens.last());
            QCOMPARE(r.status, 200);
            tokens << r.object().value(u"refresh_token").toString();
        }
        // Has to run before the token under test is presented, since it is this reuse that ends
        // the session.
        if (endFamilyFirst)
            QCOMPARE(refresh(tokens.first()).status, 400);

        const auto again = refresh(tokens.at(presented));
        QCOMPARE(again.status, status);
        const QString active = tokens.last();
        if (status == 200) {
            verifySession(again.object());
            // The repeated request returns the token that is already active and does not issue
            // another. The chain does not grow, and a client that did receive the first answer
            // keeps a working token.
            QCOMPARE(again.object().value(u"refresh_token").toString(), active);
            QCOMPARE(sessionOf(again.object()), sessionOf(first));
            QCOMPARE(m_client.get(QStringLiteral("/auth/v1/user"), {}, accessToken(again.object())).status, 200);
            // Answering twice is fine, and the active token still rotates as usual.
            QCOMPARE(refresh(tokens.at(presented)).object().value(u"refresh_token").toString(), active);
            // Using the active token itself must still move the chain on, even after its parent
            // has been answered twice.
            const auto next = refresh(active);
            QCOMPARE(next.status, 200);
            QVERIFY(next.object().value(u"refresh_token").toString() != active);
        } else {
            QCOMPARE(again.object().value(u"code").toString(), code);
            // The session is over: its active token is refused too.
            const auto after = refresh(active);
            QCOMPARE(after.status, 400);
            QCOMPARE(after.object().value(u"code").toString(), u"refresh_token_not_found"_qs);
        }
    }

    // Google sign-in: the local page lists the accounts; picking one redirects with a code that only
    // the right verifier exchanges, once.
    void googlePkceFlow()
    {
        const auto verifier = newVerifier();
        // The redirect target is percent-encoded because it holds reserved characters. The server
        // receives only the challenge here; the verifier stays with the client until the exchange.
        const auto page = m_client.get(QStringLiteral("/auth/v1/authorize?provider=google&redirect_to=")
                                       + enc(u"kavriapp://login-callback"_qs) + QStringLiteral("&code_challenge=")
                                       + challengeOf(verifier) + QStringLiteral("&code_challenge_method=s256"));
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        QVERIFY(page.body.contains("brian@kavri.local"));
        // Skips whatever precedes the path in the link, since the client puts its own base URL in
        // front. The trailing ">Brian" selects that account's link among those on the page.
        const auto link = QRegularExpression(QStringLiteral("href=\"[^\"]*(/auth/v1/authorize/pick\\?[^\"]+)\">Brian"))
                              .match(QString::fromUtf8(page.body));
        QVERIFY2(link.hasMatch(), page.body.left(800).constData());
        // The link is copied from HTML source, where "&" is written "&amp;"; left as it is, the
        // query parameters would get wrong names.
        const auto pick = m_client.get(link.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
        QCOMPARE(pick.status, 302);
        const QUrl location(QString::fromUtf8(pick.header("Location")));
        QCOMPARE(location.scheme(), u"kavriapp"_qs);
        QCOMPARE(location.host(), u"login-callback"_qs);
        const auto code = QUrlQuery(location).queryItemValue(QStringLiteral("code"));
        QVERIFY(!code.isEmpty());

        const Headers v2 = {{"X-Supabase-Api-Version", "2024-01-01"}};
        // A different verifier must fail without using up the code, because the exchange right
        // after this one presents the same code and has to succeed.
        const auto wrong = token(QStringLiteral("pkce"), QJsonObject{{u"auth_code"_qs, code}, {u"code_verifier"_qs, newVerifier()}}, v2);
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.object().value(u"code").toString(), u"bad_code_verifier"_qs);

        const auto right = token(QStringLiteral("pkce"), QJsonObject{{u"auth_code"_qs, code}, {u"code_verifier"_qs, verifier}});
        QCOMPARE(right.status, 200);
        verifySession(right.object());
        QCOMPARE(right.object().value(u"user").toObject().value(u"email").toString(), u"brian@kavri.local"_qs);

        // Code and verifier are both right this time, so the 404 can only come from the code
        // having been exchanged already.
        const auto again = token(QStringLiteral("pkce"), QJsonObject{{u"auth_code"_qs, code}, {u"code_verifier"_qs, verifier}}, v2);
        QCOMPARE(again.status, 404);
        QCOMPARE(again.object().value(u"code").toString(), u"flow_state_not_found"_qs);
    }

    // A redirect target that is neither the app link nor a loopback address never gets the code.
    void authorizeKeepsCodesAtHome_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<bool>("kept");
        // The two kept rows cover both kinds of accepted target: the app's own link and a loopback
        // address with any port and path.
        QTest::newRow("app link") << u"kavriapp://login-callback"_qs << true;
        QTest::newRow("loopback page") << u"http://127.0.0.1:8123/cb"_qs << true;
        QTest::newRow("foreign host") << u"https://evil.example/cb"_qs << false;
        // The part before "@" is user information, so the real host is evil.example. A check that
        // only compared the start of the text would let it through.
        QTest::newRow("look-alike with user info") << u"http://127.0.0.1@evil.example/cb"_qs << false;
        // Scheme matches the app's, but the host part is not login-callback, so comparing the
        // scheme alone is not enough.
        QTest::newRow("other app path") << u"kavriapp://steal"_qs << false;
    }

    void authorizeKeepsCodesAtHome()
    {
        QFETCH(QString, redirect);
        QFETCH(bool, kept);
        // Every row starts a flow of its own with a new verifier, which is not kept because the
        // code is never exchanged here.
        const auto page = m_client.get(QStringLiteral("/auth/v1/authorize?provider=google&redirect_to=") + enc(redirect)
                                       + QStringLiteral("&code_challenge=") + challengeOf(newVerifier())
                                       + QStringLiteral("&code_challenge_method=s256"));
        // The page appears even for a refused target: the server replaces the target and does not
        // reject the request, so the difference shows only in the redirect after the pick.
        QCOMPARE(page.status, 200);
        const auto link = QRegularExpression(QStringLiteral("href=\"[^\"]*(/auth/v1/authorize/pick\\?[^\"]+)\""))
                              .match(QString::fromUtf8(page.body));
        QVERIFY(link.hasMatch());
        const auto pick = m_client.get(link.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
        QCOMPARE(pick.status, 302);
        const QUrl location(QString::fromUtf8(pick.header("Location")));
        if (kept) {
            // Compares the beginning only, because the code is appended to the target as a query
            // parameter.
            QVERIFY2(pick.header("Location").startsWith(redirect.toUtf8()), pick.header("Location").constData());
        } else {
            // A refused target is replaced by a loopback address.
            QVERIFY(location.host() == u"127.0.0.1" || location.host() == u"localhost");
            // Searches the complete header and not just the host, so the foreign address may not
            // turn up in a path or query either.
            QVERIFY(!pick.header("Location").contains("evil"));
            QVERIFY(location.scheme() != u"kavriapp");
        }
    }

    void authorizeRejectsBadRequests()
    {
        // The redirect target is the accepted app link, so the target is not what is being refused
        // here; the provider is one this service does not offer.
        const auto provider = m_client.get(QStringLiteral("/auth/v1/authorize?provider=github&redirect_to=")
                                           + enc(u"kavriapp://login-callback"_qs));
        QCOMPARE(provider.status, 400);
        // A SHA-256 challenge is 43 characters long in base64url, and this one has three.
        const auto shortChallenge = m_client.get(QStringLiteral("/auth/v1/authorize?provider=google&code_challenge=abc&code_challenge_method=s256"));
        QCOMPARE(shortChallenge.status, 400);
        // Both ids are well-formed UUIDs, so the expected answer is 404 for an unknown flow and
        // not 400 for a malformed request.
        const auto badFlow = m_client.get(QStringLiteral("/auth/v1/authorize/pick?flow=00000000-0000-4000-8000-000000000000&user=")
                                          + QStringLiteral("00000000-0000-4000-8000-000000000002"));
        QCOMPARE(badFlow.status, 404);
    }

    // SMS sign-in: the code goes to the server log; a wrong code fails; a code works once.
    void smsCodeAndVerify()
    {
        const auto phone = uniquePhone();
        const auto send = m_client.post(QStringLiteral("/auth/v1/otp"),
                                        toJson(QJsonObject{{u"phone"_qs, phone}, {u"channel"_qs, u"sms"_qs},
                                                           {u"create_user"_qs, true}, {u"data"_qs, QJsonObject{}}}));
        QCOMPARE(send.status, 200);
        // The number without its "+" serves twice: in the log pattern, where the plus is escaped,
        // and as the form in which the server returns the user's phone.
        const auto digits = phone.mid(1);
        // Including the number in the pattern keeps codes sent to other phones, by this test or an
        // earlier one, from being picked up.
        const auto code = fromLog(QStringLiteral("SMS code for \\+%1: (\\d{6})").arg(digits));
        QVERIFY2(code.size() == 6, "the code is in the server log");

        const Headers v2 = {{"X-Supabase-Api-Version", "2024-01-01"}};
        // Guarantees a code that differs from the real one: "000000" normally, and "111111" in the
        // rare case that the real code is "000000".
        const QString wrongCode = code == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000");
        const auto wrong = m_client.post(QStringLiteral("/auth/v1/verify"),
                                         toJson(QJsonObject{{u"type"_qs, u"sms"_qs}, {u"phone"_qs, phone}, {u"token"_qs, wrongCode}}), v2);
        // A wrong code is reported under the same name as an expired one. The failed attempt must
        // leave the real code usable, since the next request depends on it.
        QCOMPARE(wrong.status, 403);
        QCOMPARE(wrong.object().value(u"code").toString(), u"otp_expired"_qs);

        const auto ok = m_client.post(QStringLiteral("/auth/v1/verify"),
                                      toJson(QJsonObject{{u"type"_qs, u"sms"_qs}, {u"phone"_qs, phone}, {u"token"_qs, code}}));
        QCOMPARE(ok.status, 200);
        verifySession(ok.object());
        QCOMPARE(ok.object().value(u"user").toObject().value(u"phone").toString(), digits);
        QVERIFY(!ok.object().value(u"user").toObject().value(u"phone_confirmed_at").isNull());

        // Same phone and same code as the successful request, so only its earlier use can explain
        // the refusal.
        const auto reused = m_client.post(QStringLiteral("/auth/v1/verify"),
                                          toJson(QJsonObject{{u"type"_qs, u"sms"_qs}, {u"phone"_qs, phone}, {u"token"_qs, code}}), v2);
        QCOMPARE(reused.status, 403);

        // This number is new, and with create_user off the server must answer 422 and not open an
        // account for it.
        const auto noCreate = m_client.post(QStringLiteral("/auth/v1/otp"),
                                            toJson(QJsonObject{{u"phone"_qs, uniquePhone()}, {u"create_user"_qs, false}}), v2);
        QCOMPARE(noCreate.status, 422);
        // Letters make this no phone number. Only the status is compared, so the version header is
        // left out.
        const auto badPhone = m_client.post(QStringLiteral("/auth/v1/otp"), toJson(QJsonObject{{u"phone"_qs, u"12ab"_qs}}));
        QCOMPARE(badPhone.status, 400);
    }

    // A phone sign-up with a password waits for the SMS code before password sign-ins work.
    void phoneSignUpNeedsTheCode()
    {
        const auto phone = uniquePhone();
        const auto signup = m_client.post(QStringLiteral("/auth/v1/signup"),
                                          toJson(QJsonObject{{u"phone"_qs, phone}, {u"password"_qs, u"pass-word-1"_qs}}));
        QCOMPARE(signup.status, 200);
        // The request succeeds but returns no session, because the number is not confirmed yet.
        QVERIFY(!signup.object().contains(u"access_token"));
        // The password is correct, so the refusal is about the missing confirmation. Without the
        // version header the error's name is under "error_code".
        const auto early = token(QStringLiteral("password"), QJsonObject{{u"phone"_qs, phone}, {u"password"_qs, u"pass-word-1"_qs}});
        QCOMPARE(early.status, 400);
        QCOMPARE(early.object().value(u"error_code").toString(), u"phone_not_confirmed"_qs);
        // Signing up is enough to have a code sent; no separate request to the otp route is made.
        const auto code = fromLog(QStringLiteral("SMS code for \\+%1: (\\d{6})").arg(phone.mid(1)));
        QCOMPARE(code.size(), 6);
        const auto verified = m_client.post(QStringLiteral("/auth/v1/verify"),
                                            toJson(QJsonObject{{u"type"_qs, u"sms"_qs}, {u"phone"_qs, phone}, {u"token"_qs, code}}));
        QCOMPARE(verified.status, 200);
        // The same credentials that were refused above now work, which shows that verifying the
        // code confirmed the phone and left the password in place.
        const auto later = token(QStringLiteral("password"), QJsonObject{{u"phone"_qs, phone}, {u"password"_qs, u"pass-word-1"_qs}});
        QCOMPARE(later.status, 200);
        verifySession(later.object());
    }

    // The reset link goes to the log; following it signs in; unknown addresses get the same answer.
    void resetMail()
    {
        const auto me = m_client.signUpFresh(QStringLiteral("reset"));
        // signUpFresh makes up the address itself, so it has to be read back from the session's
        // user object.
        const auto email = me.value(u"user").toObject().value(u"email").toString();
        const auto r = m_client.post(QStringLiteral("/auth/v1/recover"), toJson(QJsonObject{{u"email"_qs, email}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object(), QJsonObject());
        // The address is escaped because its dots would otherwise match any character. The link
        // runs up to the next white space.
        const auto link = fromLog(QStringLiteral("password reset link for %1: (\\S+)").arg(QRegularExpression::escape(email)));
        QVERIFY2(!link.isEmpty(), "the link is in the server log");
        const QUrl url(link);
        // The logged link is a full URL, while request() puts the base URL in front of what it is
        // given. Any path that belongs to the base is cut off so that it does not appear twice,
        // and the query keeps its encoding.
        const auto follow = m_client.get(url.path().mid(QUrl(m_client.baseUrl()).path().size()) + u'?' + url.query(QUrl::FullyEncoded));
        QCOMPARE(follow.status, 303);
        const QUrl target(QString::fromUtf8(follow.header("Location")));
        // The session comes back in the URL's fragment, which browsers do not send to servers. It
        // is written like a query, so QUrlQuery can take it apart.
        const QUrlQuery fragment(target.fragment());
        QVERIFY(!fragment.queryItemValue(QStringLiteral("access_token")).isEmpty());
        QCOMPARE(fragment.queryItemValue(QStringLiteral("type")), u"recovery"_qs);

        // A used link still answers with a redirect, since a browser is following it; the failure
        // is told through the error code in the target.
        const auto again = m_client.get(url.path() + u'?' + url.query(QUrl::FullyEncoded));
        QCOMPARE(again.status, 303);
        QVERIFY(again.header("Location").contains("error_code=otp_expired"));

        // This address was never signed up, yet status and body equal those for the real account
        // above.
        const auto unknown = m_client.post(QStringLiteral("/auth/v1/recover"),
                                           toJson(QJsonObject{{u"email"_qs, BackendClient::uniqueEmail(u"ghost"_qs)}}));
        QCOMPARE(unknown.status, 200);
        QCOMPARE(unknown.object(), QJsonObject());
    }

    void userAndSignOutScopes()
    {
        // Opens four sessions, a to d, for one account and ends them step by step with the three
        // logout scopes. After each step the test checks which sessions are left, so the order of
        // the calls matters.
        const auto email = BackendClient::uniqueEmail(QStringLiteral("scopes"));
        const auto a = m_client.post(QStringLiteral("/auth/v1/signup"),
                                     toJson(QJsonObject{{u"email"_qs, email}, {u"password"_qs, u"pass-word-1"_qs}}))
                           .object();
        const auto b = m_client.signIn(email, QStringLiteral("pass-word-1"));
        const auto c = m_client.signIn(email, QStringLiteral("pass-word-1"));
        const auto d = m_client.signIn(email, QStringLiteral("pass-word-1"));
        // Asks the server instead of looking at the token, because an access token stays signed
        // and unexpired after its session has ended.
        auto alive = [&](const QJsonObject &s) {
            return m_client.get(QStringLiteral("/auth/v1/user"), {}, accessToken(s)).status == 200;
        };
        const auto user = m_client.get(QStringLiteral("/auth/v1/user"), {}, accessToken(a));
        QCOMPARE(user.status, 200);
        QCOMPARE(user.object().value(u"email").toString(), email.toLower());
        QVERIFY(alive(b) && alive(c) && alive(d));

        // The local scope ends only the session that makes the call, so b has to survive.
        QCOMPARE(m_client.post(QStringLiteral("/auth/v1/logout?scope=local"), {}, {}, accessToken(a)).status, 204);
        QVERIFY(!alive(a));
        QVERIFY(alive(b));
        // The others scope is the reverse: the calling session b stays, and c and d end.
        QCOMPARE(m_client.post(QStringLiteral("/auth/v1/logout?scope=others"), {}, {}, accessToken(b)).status, 204);
        QVERIFY(alive(b));
        QVERIFY(!alive(c) && !alive(d));
        // Only b is left at this point. The new session e gives the global scope two sessions to
        // end, the calling one among them.
        const auto e = m_client.signIn(email, QStringLiteral("pass-word-1"));
        QCOMPARE(m_client.post(QStringLiteral("/auth/v1/logout?scope=global"), {}, {}, accessToken(e)).status, 204);
        QVERIFY(!alive(b) && !alive(e));
        // The ended session's refresh token is gone as well.
        const auto refresh = token(QStringLiteral("refresh_token"), QJsonObject{{u"refresh_token"_qs, b.value(u"refresh_token")}});
        QCOMPARE(refresh.status, 400);

        const Headers v2 = {{"X-Supabase-Api-Version", "2024-01-01"}};
        // Passing withKey as false drops both default headers, so the apikey is added by hand. The
        // request then has a valid key and lacks nothing but the bearer.
        const auto noBearer = m_client.request("GET", QStringLiteral("/auth/v1/user"), {},
                                               {{"apikey", BackendClient::publishableKey()}, {"X-Supabase-Api-Version", "2024-01-01"}},
                                               {}, false);
        QCOMPARE(noBearer.status, 401);
        QCOMPARE(noBearer.object().value(u"code").toString(), u"no_authorization"_qs);
        // Without a user token the client sends the publishable key as bearer. It is not a JWT,
        // hence bad_jwt and 403 where a missing bearer gives 401.
        const auto keyAsBearer = m_client.get(QStringLiteral("/auth/v1/user"), v2);
        QCOMPARE(keyAsBearer.status, 403);
        QCOMPARE(keyAsBearer.object().value(u"code").toString(), u"bad_jwt"_qs);
        // Signs in again because the global logout ended the earlier sessions. With a live token,
        // the 400 is about the unknown scope and not about the login.
        QCOMPARE(m_client.post(QStringLiteral("/auth/v1/logout?scope=sideways"), {}, {}, accessToken(m_client.signIn(email, u"pass-word-1"_qs))).status,
                 400);
    }

    void settingsHealthAndKey()
    {
        const auto settings = m_client.get(QStringLiteral("/auth/v1/settings"));
        QCOMPARE(settings.status, 200);
        QVERIFY(settings.object().value(u"external").toObject().value(u"google").toBool());
        QCOMPARE(m_client.get(QStringLiteral("/auth/v1/health")).status, 200);
        // The body holds no credentials either, so the 401 shows that the missing key is what gets
        // reported, not the incomplete request.
        const auto noKey = m_client.request("POST", QStringLiteral("/auth/v1/token?grant_type=password"), "{}", {}, {}, false);
        QCOMPARE(noKey.status, 401);
        // The JSON stops in the middle of an object and must be answered as a client error.
        const auto badJson = m_client.post(QStringLiteral("/auth/v1/signup"), "{\"email\":");
        QCOMPARE(badJson.status, 400);
    }
};

// Creates a QCoreApplication without any GUI, which the client's network access and event loop
// need. The moc output is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
