// The auth operations: what goes to the auth service, what comes back, and which events follow.

#include "tst_auth_fixture.h"

#include "core/backend/pkce.h"

#include <QRegularExpression>

using namespace kavri::backend;
using namespace kavri::test;

namespace {
// Checks a POST that carries the publishable key as apikey and `bearer` as its token. Signed-out
// requests use the key for both, so those tests pass kKey again. A failed QCOMPARE returns from
// this helper alone: the test is marked failed, but its later lines still run.
void verifyAuthHeaders(const HttpRequest &r, const QByteArray &bearer)
{
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.header("apikey"), kKey.toUtf8());
    QCOMPARE(r.header("Authorization"), "Bearer " + bearer);
    QCOMPARE(r.header("X-Client-Info"), QByteArray("kavri-desktop/1.0.0"));
}
} // namespace

// Each test with a client builds its own ClientHarness, so no session, event or queued answer
// passes from one to the next. The answer is queued before the operation is run, because runTask
// comes back only once the operation has ended.
class AuthOperationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one sign-in from request to result: the body and address sent, the session and user
    // returned, the client's current session, and the events. The store is empty at the start, so
    // initialSession comes without "+session" and only signedIn carries one.
    void passwordSignIn()
    {
        ClientHarness h;
        h.start();
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        const AuthOutcome outcome = runTask(
            h.auth().signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("pass word")));

        const HttpRequest &r = h.transport->lastRequest();
        verifyAuthHeaders(r, kKey.toUtf8());
        QCOMPARE(r.url.toString(), kBase + QStringLiteral("/auth/v1/token?grant_type=password"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
        QCOMPARE(js(jsonBody(r)), js({{"email", "ana@example.com"}, {"password", "pass word"}}));

        QCOMPARE(outcome.session->accessToken(), QStringLiteral("access-1"));
        QCOMPARE(outcome.user->id(), QStringLiteral("user-1"));
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("access-1"));
        QCOMPARE(h.eventNames(), (QStringList{QStringLiteral("initialSession"), QStringLiteral("signedIn+session")}));
    }

    // A refusal reaches the caller as an AuthException with the service's message, status and
    // code, and leaves the client as it was: no session, and no event beyond the one from start().
    void refusedSignInFailsWithTheServiceMessage()
    {
        ClientHarness h;
        h.start();
        h.transport->respondJson(400, {{"code", "invalid_credentials"}, {"message", "Invalid login credentials"}});
        try {
            runTask(h.auth().signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("wrong!")));
            QFAIL("sign-in should fail");
        } catch (const AuthException &e) {
            QCOMPARE(e.message(), QStringLiteral("Invalid login credentials"));
            QCOMPARE(e.status(), std::optional<int>(400));
            QCOMPARE(e.code(), QStringLiteral("invalid_credentials"));
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("AuthException(message: Invalid login credentials, statusCode: 400, code: invalid_credentials)"));
        }
        QVERIFY(!h.client->currentSession());
        QCOMPARE(h.eventNames(), QStringList{QStringLiteral("initialSession")});
    }

    // Each row is an error body in a different form, with the message and code that must be read
    // from it. An empty code means that the body gives none that callers can use.
    void serviceErrorShapes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("current") << 400 << QByteArray(R"({"code":"email_not_confirmed","message":"Email not confirmed"})")
                                 << "Email not confirmed" << "email_not_confirmed";
        // Here "code" is the number 422, so the code must come from "error_code" and the message
        // from "msg".
        QTest::newRow("legacy") << 422 << QByteArray(R"({"code":422,"error_code":"user_already_exists","msg":"User already registered"})")
                                << "User already registered" << "user_already_exists";
        // "invalid_grant" stands under "error" and is not reported as the code; only the
        // description is used, as the message.
        QTest::newRow("oauth style") << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})")
                                     << "Invalid Refresh Token" << "";
        // A body that is not JSON becomes the message as it stands, and an empty one gets a
        // message made from the status.
        QTest::newRow("gateway text") << 502 << QByteArray("Bad Gateway") << "Bad Gateway" << "";
        QTest::newRow("empty") << 500 << QByteArray() << "Request failed with status 500" << "";
    }
    void serviceErrorShapes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, code);
        const AuthException e = AuthException::fromResponse({status, {}, body});
        QCOMPARE(e.message(), message);
        QCOMPARE(e.code(), code);
        QCOMPARE(e.status(), std::optional<int>(status));
        // Retrying depends on the status alone: the 500 and 502 rows are retryable, the 400 and
        // 422 rows are not.
        QCOMPARE(e.isRetryable(), status >= 500);
    }

    // When the address must be confirmed first, the service answers with a bare user and no
    // session. The outcome then has a user but no session, nothing is stored, and no signedIn
    // event follows.
    void signUpWithoutSessionAwaitsConfirmation()
    {
        ClientHarness h;
        h.start();
        Json user = userJson(QStringLiteral("user-9"), QStringLiteral("new@example.com"));
        user["confirmation_sent_at"] = "2026-12-17T11:00:00Z";
        h.transport->respondJson(200, user);
        const AuthOutcome outcome = runTask(h.auth().signUp(QStringLiteral("new@example.com"), QStringLiteral("secret1"),
                                                            {{"email", "new@example.com"}}));
        const HttpRequest &r = h.transport->lastRequest();
        verifyAuthHeaders(r, kKey.toUtf8());
        QCOMPARE(r.url.toString(), kBase + QStringLiteral("/auth/v1/signup"));
        // The third argument of signUp travels under "data", apart from the credentials, so the
        // address appears twice in this body.
        QCOMPARE(js(jsonBody(r)), js({{"email", "new@example.com"}, {"password", "secret1"}, {"data", {{"email", "new@example.com"}}}}));

        QVERIFY(!outcome.session);
        QCOMPARE(outcome.user->id(), QStringLiteral("user-9"));
        QCOMPARE(outcome.user->email(), QStringLiteral("new@example.com"));
        QVERIFY(!h.client->currentSession());
        QCOMPARE(h.eventNames(), QStringList{QStringLiteral("initialSession")});
        QVERIFY(!h.storage->contains(kSessionKey));
    }

    // The same call signs in at once when the answer holds a session: it is stored and announced
    // just as after a password sign-in.
    void signUpWithSessionSignsIn()
    {
        ClientHarness h;
        h.start();
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        const AuthOutcome outcome = runTask(h.auth().signUp(QStringLiteral("ana@example.com"), QStringLiteral("secret1")));
        QVERIFY(outcome.session);
        QCOMPARE(h.eventNames().last(), QStringLiteral("signedIn+session"));
        QVERIFY(h.storage->contains(kSessionKey));
    }

    // Phone sign-in takes two requests. The first asks for the code and must leave the client
    // signed out; the second trades the code for a session, and only then does signedIn follow.
    void smsCodeAndItsCheck()
    {
        ClientHarness h;
        h.start();
        h.transport->respondJson(200, {{"message_id", "m1"}});
        runTask(h.auth().signInWithOtp(QStringLiteral("+15550001111")));
        const HttpRequest &otp = h.transport->lastRequest();
        verifyAuthHeaders(otp, kKey.toUtf8());
        QCOMPARE(otp.url.path(), QStringLiteral("/auth/v1/otp"));
        // The call gives just the number, so the channel, create_user and the empty "data" object
        // are defaults that are sent all the same.
        QCOMPARE(js(jsonBody(otp)), js({{"phone", "+15550001111"}, {"channel", "sms"}, {"create_user", true}, {"data", Json::object()}}));
        QVERIFY(!h.client->currentSession());

        Json phoneUser = userJson(QStringLiteral("user-7"), QString());
        phoneUser["phone"] = "15550001111";
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("access-7"), QStringLiteral("refresh-7"), nowSecs() + 3600, phoneUser));
        const AuthOutcome outcome = runTask(h.auth().verifyOtp(QStringLiteral("+15550001111"), QStringLiteral("123456")));
        const HttpRequest &verify = h.transport->lastRequest();
        QCOMPARE(verify.url.path(), QStringLiteral("/auth/v1/verify"));
        QCOMPARE(js(jsonBody(verify)), js({{"type", "sms"}, {"phone", "+15550001111"}, {"token", "123456"}}));
        QVERIFY(outcome.session);
        // A user known by phone has no mail address, and email() must then be null; isNull() would
        // be false for a string that is merely empty.
        QVERIFY(h.client->currentUser()->email().isNull());
        QCOMPARE(h.eventNames().last(), QStringLiteral("signedIn+session"));
    }

    void resetMailWithoutReturnAddress()
    {
        ClientHarness h;
        h.start();
        h.transport->respondJson(200, Json::object());
        runTask(h.auth().resetPasswordForEmail(QStringLiteral("ana@example.com")));
        const HttpRequest &r = h.transport->lastRequest();
        verifyAuthHeaders(r, kKey.toUtf8());
        QCOMPARE(r.url.toString(), kBase + QStringLiteral("/auth/v1/recover"));
        // With no return address given, the body holds the mail address alone and the URL has no
        // query.
        QCOMPARE(js(jsonBody(r)), js({{"email", "ana@example.com"}}));
    }

    // Pins the order of a sign-out: the signedOut event and the removal from the store come first,
    // the request to the service last. The user is thus signed out on this device whatever the
    // service answers.
    void signOutIsLocalFirstThenTellsTheService()
    {
        ClientHarness h;
        h.start();
        h.signIn(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        // Removal now ends on a later turn of the event loop. With a store that finishes at once,
        // the test would pass even if signOut did not wait for the removal before calling the
        // service.
        h.storage->deferred = true;

        // Starts at -1 so that a missing signedOut event fails the comparison with 1 below. The
        // new listener is first handed the latest event, signedIn, which the condition skips.
        int requestsAtSignOut = -1;
        auto sub = h.client->onAuthStateChange([&](const AuthEvent &e) {
            if (e.event == AuthChangeEvent::signedOut)
                requestsAtSignOut = h.transport->requestCount();
        });
        // Starts as true, so the check below also fails if the handler is never called. The
        // handler looks at the store at the moment the request arrives.
        bool storedWhenServiceCalled = true;
        h.transport->setHandler([&](const HttpRequest &) {
            storedWhenServiceCalled = h.storage->contains(kSessionKey);
            return HttpResponse{204, {}, {}};
        });
        runTask(h.auth().signOut());

        QCOMPARE(requestsAtSignOut, 1); // only the sign-in: the service hears of it afterwards
        QVERIFY(!storedWhenServiceCalled);
        const HttpRequest &r = h.transport->lastRequest();
        // The request still needs the token of the session just dropped, so signOut has to keep it
        // before clearing the client.
        verifyAuthHeaders(r, QByteArray("access-1"));
        QCOMPARE(r.url.toString(), kBase + QStringLiteral("/auth/v1/logout?scope=local"));
        QVERIFY(!h.client->currentSession());
    }

    // The service can fail to hear of the sign-out in two ways: no answer at all, where the status
    // is unused, or an error answer. Both must throw, yet leave the client signed out and the
    // store empty.
    void signOutFailureReachesTheCallerSignedOut_data()
    {
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<int>("status");
        QTest::newRow("network down") << true << 0;
        QTest::newRow("service error") << false << 500;
    }
    void signOutFailureReachesTheCallerSignedOut()
    {
        QFETCH(bool, noAnswer);
        QFETCH(int, status);
        ClientHarness h;
        h.start();
        h.signIn(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        if (noAnswer)
            h.transport->failNext();
        else
            h.transport->respondJson(status, {{"message", "boom"}});
        bool failed = false;
        try {
            runTask(h.auth().signOut());
        } catch (const std::exception &) {
            // The test asks only that the failure reaches the caller, so any standard exception
            // will do, whether it comes from the network or from the service.
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!h.client->currentSession());
        QCOMPARE(h.eventNames().last(), QStringLiteral("signedOut"));
        QVERIFY(!h.storage->contains(kSessionKey));
    }

    // A 404 for the session means there is nothing left to end, so signOut counts it as success.
    // An exception would leave runTask here and fail the test.
    void signOutOfASessionTheServiceForgotSucceeds()
    {
        ClientHarness h;
        h.start();
        h.signIn(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        h.transport->respondJson(404, {{"code", "session_not_found"}, {"message", "Session not found"}});
        runTask(h.auth().signOut());
        QVERIFY(!h.client->currentSession());
    }

    // Trades a refresh token for a session while another user is signed in, and the new user takes
    // over.
    void setSessionFromRefreshToken()
    {
        ClientHarness h;
        h.start();
        h.signIn(sessionAnswer(QStringLiteral("access-a"), QStringLiteral("refresh-a")));

        Json other = sessionAnswer(QStringLiteral("access-b"), QStringLiteral("refresh-b2"), nowSecs() + 3600,
                                   userJson(QStringLiteral("user-b"), QStringLiteral("bo@example.com")));
        h.transport->respondJson(200, other);
        const std::optional<AuthSession> session = runTask(h.auth().setSession(QStringLiteral("refresh-b")));
        const HttpRequest &r = h.transport->lastRequest();
        QCOMPARE(r.url.toString(), kBase + QStringLiteral("/auth/v1/token?grant_type=refresh_token"));
        QCOMPARE(js(jsonBody(r)), js({{"refresh_token", "refresh-b"}}));
        QCOMPARE(session->user().id(), QStringLiteral("user-b"));
        QCOMPARE(h.client->currentUser()->id(), QStringLiteral("user-b"));
        QCOMPARE(h.eventNames().last(), QStringLiteral("signedIn+session"));
        // The service answers "refresh-b" with a new token, "refresh-b2", and the new one must be
        // stored: a used token can be refused the next time, as the test below shows.
        QCOMPARE(js(h.storedSession()["refresh_token"]), js("refresh-b2"));
    }

    // Tries three ways for setSession to gain nothing: an answer without a session, a refusal, and
    // an empty token. After all three, the session of "access-a" must still be current and no
    // event may have been added.
    void setSessionThatGetsNoSessionOrFailsKeepsTheCurrentOne()
    {
        ClientHarness h;
        h.start();
        h.signIn(sessionAnswer(QStringLiteral("access-a"), QStringLiteral("refresh-a")));
        const int events = int(h.events.size());

        // A bare user is a successful answer without a session, so the result is an empty optional
        // and not an exception.
        h.transport->respondJson(200, userJson(QStringLiteral("user-b")));
        QVERIFY(!runTask(h.auth().setSession(QStringLiteral("refresh-b"))));

        h.transport->respondJson(400, {{"code", "refresh_token_already_used"}, {"message", "Invalid Refresh Token: Already Used"}});
        QVERIFY_THROWS_EXCEPTION(AuthException, runTask(h.auth().setSession(QStringLiteral("refresh-b"))));

        // A null token is refused before a request is made, which the unchanged request count
        // shows.
        const int sent = h.transport->requestCount();
        QVERIFY_THROWS_EXCEPTION(AuthException, runTask(h.auth().setSession(QString())));
        QCOMPARE(h.transport->requestCount(), sent);

        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("access-a"));
        QCOMPARE(int(h.events.size()), events);
    }

    // A listener is called during onAuthStateChange with the latest event, here signedIn and not
    // the earlier initialSession, and then with each new one until it is cancelled.
    void newListenerGetsTheLatestEventFirst()
    {
        ClientHarness h;
        h.start();
        h.signIn(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));

        QStringList seen;
        auto sub = h.client->onAuthStateChange([&](const AuthEvent &e) { seen.append(toString(e.event)); });
        QCOMPARE(seen, QStringList{QStringLiteral("signedIn")});

        h.transport->respond({204, {}, {}});
        runTask(h.auth().signOut());
        QCOMPARE(seen, (QStringList{QStringLiteral("signedIn"), QStringLiteral("signedOut")}));

        sub.cancel();
        h.signIn(sessionAnswer(QStringLiteral("access-2"), QStringLiteral("refresh-2")));
        // Still the two from before: the second sign-in announces signedIn, but the cancelled
        // listener does not hear it.
        QCOMPARE(seen.size(), 2);
    }

    // Building the address is local work: no request is sent, and the one thing left behind is the
    // code verifier in the store, which is needed later to trade the returned code for a session.
    void googleSignInAddress()
    {
        ClientHarness h;
        h.start();
        const QUrl url = runTask(h.auth().getGoogleSignInUrl());
        QCOMPARE(h.transport->requestCount(), 0);

        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), QStringLiteral("abcdefghijklmnop.supabase.co"));
        QCOMPARE(url.path(), QStringLiteral("/auth/v1/authorize"));
        const QString verifier = h.storage->value(kSessionKey + QStringLiteral("-code-verifier"));
        // The verifier is 56 bytes written as 112 hex digits, within the 43 to 128 characters that
        // PKCE allows.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{112}$")).match(verifier).hasMatch());
        const QList<QPair<QString, QString>> expected{
            {QStringLiteral("provider"), QStringLiteral("google")},
            {QStringLiteral("redirect_to"), QStringLiteral("kavriapp://login-callback")},
            {QStringLiteral("flow_type"), QStringLiteral("pkce")},
            {QStringLiteral("code_challenge"), pkce::challengeFor(verifier)},
            {QStringLiteral("code_challenge_method"), QStringLiteral("s256")},
        };
        // Comparing lists checks the order of the parameters too, and that no others are present.
        QCOMPARE(queryItems(url), expected);
        // The return address travels encoded, so its "://" cannot be read as part of the address.
        QVERIFY(url.toString(QUrl::FullyEncoded).contains(QStringLiteral("redirect_to=kavriapp%3A%2F%2Flogin-callback")));

        // Every start makes a new verifier.
        runTask(h.auth().getGoogleSignInUrl());
        QVERIFY(h.storage->value(kSessionKey + QStringLiteral("-code-verifier")) != verifier);
    }

    void pkceChallenge()
    {
        // The example of RFC 7636, appendix B.
        QCOMPARE(pkce::challengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        const QString challenge = pkce::challengeFor(pkce::generateVerifier());
        // A SHA-256 digest has 256 bits; at 6 bits a character that makes 43 characters of
        // base64url, without padding.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(challenge).hasMatch());
    }
};

// The tests need an event loop for the coroutines but no windows, so a plain core application is
// enough.
QTEST_GUILESS_MAIN(AuthOperationsTest)
#include "tst_auth_operations.moc"
