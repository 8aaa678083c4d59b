// Links that re-open the program: the browser returning from a Google sign-in.

#include "tst_auth_fixture.h"

using namespace kavri::backend;
using namespace kavri::test;

namespace {
// Built from the session key, so the verifier lies next to the session in the same storage. The
// suffix has to match the one the client writes, or the tests below look in the wrong place.
const QString kVerifierKey = kSessionKey + QStringLiteral("-code-verifier");
}

// Each test builds its own harness. A stored session has to be put in before start(), since the
// first event reports what the client found. Links sent through h.links are handled later, so
// those tests wait; handleLink is awaited, so plain comparisons suffice after it.
class LinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The kind travels as int, which Qt Test can keep in a column and print without knowing the
    // enum.
    void classify_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        const int ignored = int(ReturningLink::Kind::ignored);
        const int code = int(ReturningLink::Kind::authCode);
        const int error = int(ReturningLink::Kind::authError);
        QTest::newRow("code") << "kavriapp://login-callback?code=abc-123" << code << "abc-123";
        // The code is found by name, not by position, and is percent-decoded: a%2Fb becomes a/b.
        QTest::newRow("code among others") << "kavriapp://login-callback?state=x&code=a%2Fb" << code << "a/b";
        // In the fragment a plus means a blank and %21 an exclamation mark; the description is the
        // text that is kept, not the short error name.
        QTest::newRow("error in fragment")
            << "kavriapp://login-callback#error=access_denied&error_code=403&error_description=The+user+cancelled%21"
            << error << "The user cancelled!";
        QTest::newRow("plain") << "kavriapp://login-callback" << ignored << "";
        QTest::newRow("other page") << "kavriapp://product/42?ref=share" << ignored << "";
        // Codes count only in the query and errors only in the fragment; this row and the last one
        // put each in the wrong place.
        QTest::newRow("error only in query") << "kavriapp://login-callback?error_description=nope" << ignored << "";
        QTest::newRow("fragment without error") << "kavriapp://login-callback#access_token=x" << ignored << "";
        QTest::newRow("code in fragment") << "kavriapp://login-callback#code=abc" << ignored << "";
    }
    void classify()
    {
        QFETCH(QString, link);
        QFETCH(int, kind);
        QFETCH(QString, value);
        const ReturningLink result = classifyLink(QUrl(link));
        QCOMPARE(int(result.kind), kind);
        // The value is compared only in the field that belongs to the kind; for ignored links it
        // is not looked at.
        if (result.kind == ReturningLink::Kind::authCode)
            QCOMPARE(result.code, value);
        if (result.kind == ReturningLink::Kind::authError)
            QCOMPARE(result.errorDescription, value);
    }

    void codeLinkIsExchangedWithTheStoredVerifier()
    {
        ClientHarness h;
        h.start();
        // Called for its side effect: it stores the verifier that the later exchange must send.
        runTask(h.auth().getGoogleSignInUrl());
        const QString verifier = h.storage->value(kVerifierKey);
        QVERIFY(!verifier.isEmpty());

        // The answer is scripted before the link opens, because the exchange starts without any
        // further call from the test.
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("access-g"), QStringLiteral("refresh-g")));
        h.links->open(QStringLiteral("kavriapp://login-callback?code=auth-code-1"));
        QTRY_COMPARE(h.eventNames().last(), QStringLiteral("signedIn+session"));

        const HttpRequest &r = h.transport->lastRequest();
        QCOMPARE(r.url.toString(), kBase + QStringLiteral("/auth/v1/token?grant_type=pkce"));
        QCOMPARE(r.header("Authorization"), "Bearer " + kKey.toUtf8());
        QCOMPARE(js(jsonBody(r)), js({{"auth_code", "auth-code-1"}, {"code_verifier", verifier}}));
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("access-g"));
        // The verifier may be removed only after the event has gone out, hence the wait.
        QTRY_VERIFY(!h.storage->contains(kVerifierKey));
        QVERIFY(h.storage->contains(kSessionKey));
        QVERIFY(h.errors.isEmpty());
    }

    void failedExchangeIsReportedAndChangesNothing()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        h.start();
        // Without a stored verifier the link would fail before any request, and the scripted 404
        // would never be used.
        runTask(h.auth().getGoogleSignInUrl());
        h.transport->respondJson(404, {{"code", "flow_state_not_found"}, {"message", "invalid flow state, no valid flow state found"}});

        runTask(h.client->handleLink(QUrl(QStringLiteral("kavriapp://login-callback?code=stale"))));
        QCOMPARE(h.errors, QStringList{QStringLiteral("invalid flow state, no valid flow state found")});
        QCOMPARE(h.eventNames(), QStringList{QStringLiteral("initialSession+session")});
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("access-1"));
        // A failed exchange uses up the verifier too, so another attempt has to begin with a new
        // sign-in URL.
        QVERIFY(!h.storage->contains(kVerifierKey));
    }

    // No sign-in was begun here, so there is nothing to prove the code with: one error is reported
    // and no request goes out.
    void codeWithoutStoredVerifierIsReported()
    {
        ClientHarness h;
        h.start();
        runTask(h.client->handleLink(QUrl(QStringLiteral("kavriapp://login-callback?code=abc"))));
        QCOMPARE(h.errors.size(), 1);
        QCOMPARE(h.transport->requestCount(), 0);
        QCOMPARE(h.eventNames(), QStringList{QStringLiteral("initialSession")});
    }

    void errorLinkIsReported()
    {
        ClientHarness h;
        h.start();
        h.links->open(QStringLiteral("kavriapp://login-callback#error=server_error&error_description=Unable+to+exchange+external+code"));
        QTRY_COMPARE(h.errors, QStringList{QStringLiteral("Unable to exchange external code")});
        QCOMPARE(h.transport->requestCount(), 0);
        QCOMPARE(h.eventNames(), QStringList{QStringLiteral("initialSession")});
    }

    // A sign-in is under way while the links arrive, so its verifier must survive them as well as
    // the session.
    void unrelatedLinksChangeNothing()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        h.start();
        runTask(h.auth().getGoogleSignInUrl());
        const QString verifier = h.storage->value(kVerifierKey);
        // Counted after the verifier was stored. Comparing the count later also catches a write
        // that puts back the same value.
        const int writes = h.storage->writeCount();

        h.links->open(QStringLiteral("kavriapp://login-callback"));
        h.links->open(QStringLiteral("kavriapp://login-callback?state=1#access_token=x"));
        h.links->open(QStringLiteral("https://kavri.example/listing/42"));
        // Nothing is expected to happen, so there is no event to wait for; the links get time to
        // be handled before the checks.
        settle();

        QCOMPARE(h.transport->requestCount(), 0);
        QCOMPARE(h.eventNames(), QStringList{QStringLiteral("initialSession+session")});
        QVERIFY(h.errors.isEmpty());
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("access-1"));
        QCOMPARE(h.storage->value(kVerifierKey), verifier);
        QCOMPARE(h.storage->writeCount(), writes);
    }
};

QTEST_GUILESS_MAIN(LinksTest)
#include "tst_links.moc"
