// Renewal of the access token: before requests, ahead of expiry, one at a time, and what a refused
// or unreachable auth service does to the session.

#include "tst_auth_fixture.h"

using namespace kavri::backend;
using namespace kavri::test;

namespace {
// Carries no Authorization header of its own, so whatever header the tests find was put there by
// authorize().
HttpRequest restRequest()
{
    HttpRequest request;
    request.url = QUrl(kBase + QStringLiteral("/rest/v1/products?select=*"));
    return request;
}

// Starts `count` requests together and waits for all of them.
QCoro::Task<QList<HttpRequest>> authorizeAll(BackendClient *client, int count)
{
    // A QCoro task starts running when it is called, not when it is awaited. Filling the vector
    // first therefore has all requests under way together; awaiting each inside this loop would
    // run them one after the other.
    std::vector<QCoro::Task<HttpRequest>> running;
    for (int i = 0; i < count; ++i)
        running.push_back(client->authorize(restRequest()));
    // Results are collected in the order the requests were started, whichever finishes first.
    // Tasks can only be moved, hence the std::move. The client must outlive this coroutine, which
    // holds just a pointer to it.
    QList<HttpRequest> done;
    for (auto &task : running)
        done.append(co_await std::move(task));
    co_return done;
}
} // namespace

// Tests put a session into storage, restore it, queue the auth service's answers and then look at
// the header authorize() sets, the requests sent and the events raised. Those that call only
// restoreSession() leave the renewal to the request; those that call start() also let the client
// renew on its own.
class RefreshTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first request to find the expired token starts the renewal, and the other 99 wait for
    // its result. Separate renewals would use the same refresh token again, which the service can
    // refuse as already used.
    void concurrentRequestsShareOneRenewal()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("old-access"), QStringLiteral("refresh-1"), nowSecs() - 10));
        // Only the restore, so the requests themselves find the expired token.
        runTask(h.auth().restoreSession());
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("new-access"), QStringLiteral("refresh-2")));

        const QList<HttpRequest> requests = runTask(authorizeAll(h.client.get(), 100));

        QCOMPARE(requests.size(), 100);
        for (const HttpRequest &r : requests)
            QCOMPARE(r.header("Authorization"), QByteArray("Bearer new-access"));
        // Lets work still pending finish first, so that a late second renewal would show up in the
        // counts below.
        settle();
        QCOMPARE(h.requestsTo(QStringLiteral("/token"), QStringLiteral("refresh_token")), 1);
        // The total is also 1, since authorize() only prepares a request and doesn't send it.
        QCOMPARE(h.transport->requestCount(), 1);
        QCOMPARE(h.eventNames().count(QStringLiteral("tokenRefreshed+session")), 1);
    }

    void tokenAboutToExpireIsRenewedBeforeTheRequest()
    {
        ClientHarness h;
        // Within the renewal margin, though not yet expired.
        h.store(sessionAnswer(QStringLiteral("old-access"), QStringLiteral("refresh-1"), nowSecs() + 30));
        runTask(h.auth().restoreSession());
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("new-access"), QStringLiteral("refresh-2")));
        const HttpRequest request = runTask(h.client->authorize(restRequest()));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer new-access"));
    }

    // With a token far from expiry, authorize() adds the header straight away and the network
    // isn't touched.
    void freshTokenGoesWithoutRenewal()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        h.start();
        const HttpRequest request = runTask(h.client->authorize(restRequest()));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer access-1"));
        QCOMPARE(h.transport->requestCount(), 0);
    }

    void renewsOnItsOwnAheadOfExpiry()
    {
        AuthOptions options = ClientHarness::fastRetries();
        // With a margin of 90 s, a token with 91 s left is due for renewal after about 1 s, short
        // enough to wait for in real time.
        options.expiryMarginSecs = 90;
        ClientHarness h(options);
        // Due for renewal in about one second.
        h.store(sessionAnswer(QStringLiteral("old-access"), QStringLiteral("refresh-1"), nowSecs() + 91));
        // Queued before start(), because the renewal comes from the client's own timer and no
        // request in this test sets it off.
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("new-access"), QStringLiteral("refresh-2")));
        h.start();
        QCOMPARE(h.transport->requestCount(), 0);
        // The first event is the restored session, the second the renewal. The timeout of 5 s
        // leaves room beyond the one second expected.
        QTRY_COMPARE_WITH_TIMEOUT(h.eventNames().size(), 2, 5000);
        QCOMPARE(h.eventNames().at(1), QStringLiteral("tokenRefreshed+session"));
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("new-access"));
        QCOMPARE(h.requestsTo(QStringLiteral("/token"), QStringLiteral("refresh_token")), 1);
    }

    // Tokens that live shorter than twice the margin are renewed at half their lifetime, once per
    // half-lifetime, whatever expires_at says (a clock apart from the server's).
    void shortLivedTokensRenewAtHalfTheirLifetime_data()
    {
        QTest::addColumn<int>("expiresIn");
        QTest::addColumn<int>("expiresAtOffset"); // expires_at of the answer, from the moment it arrives
        QTest::addColumn<int>("dueAfter");
        // 60 is less than twice the margin of 90, so half the lifetime counts: 60 / 2 = 30.
        QTest::newRow("60 s tokens") << 60 << 60 << 30;
        // 150 is still below 180, so renewal is due at 75 s; the margin alone would have given 150
        // - 90 = 60.
        QTest::newRow("150 s tokens") << 150 << 150 << 75;
        // 3600 is above 180, so the margin applies: 3600 - 90 = 3510.
        QTest::newRow("hour tokens keep the margin") << 3600 << 3600 << 3510;
        // expires_at already lies 120 s in the past, yet renewal is due after 30 s, because the
        // lifetime is taken from expires_in. Going by expires_at would renew on every request.
        QTest::newRow("expired on arrival by this clock") << 60 << -120 << 30;
    }
    void shortLivedTokensRenewAtHalfTheirLifetime()
    {
        QFETCH(int, expiresIn);
        QFETCH(int, expiresAtOffset);
        QFETCH(int, dueAfter);
        // The test's own clock, which the client reads through a reference. It is declared before
        // the harness so that it outlives the client.
        qint64 clock = 1'900'000'000;
        AuthOptions options = ClientHarness::fastRetries();
        options.expiryMarginSecs = 90;
        options.clock = [&clock] { return clock; };
        ClientHarness h(options);
        h.start();
        // expires_at is worked out at the moment of the call, so a renewed session counts from the
        // time of its renewal and not from the first sign-in.
        const auto answer = [&](const QString &access) {
            Json session = sessionAnswer(access, access + QStringLiteral("-refresh"), clock + expiresAtOffset);
            session["expires_in"] = expiresIn;
            return session;
        };
        h.signIn(answer(QStringLiteral("first")));
        // A handler in place of queued answers, so that any number of renewals would succeed and a
        // surplus one shows up in the count.
        h.transport->setHandler([&](const HttpRequest &) {
            return HttpResponse{200, {}, dumpJson(answer(QStringLiteral("renewed")))};
        });
        const auto renewals = [&] { return h.requestsTo(QStringLiteral("/token"), QStringLiteral("refresh_token")); };
        settle();
        QCOMPARE(renewals(), 0);

        // One second short of the due time, for instance at 29 s of 30, the old token is still
        // used and nothing is sent.
        clock += dueAfter - 1;
        QCOMPARE(runTask(h.client->authorize(restRequest())).header("Authorization"), QByteArray("Bearer first"));
        QCOMPARE(renewals(), 0);

        clock += 1;
        QCOMPARE(runTask(h.client->authorize(restRequest())).header("Authorization"), QByteArray("Bearer renewed"));
        QCOMPARE(renewals(), 1);
        // The renewed token is as short-lived: no second renewal within its first half.
        for (int i = 0; i < 10; ++i)
            runTask(h.client->authorize(restRequest()));
        settle();
        QCOMPARE(renewals(), 1);
        // The clock stood still during the loop, so this is exactly one more interval after the
        // first renewal.
        clock += dueAfter;
        runTask(h.client->authorize(restRequest()));
        QCOMPARE(renewals(), 2);
    }

    // Each answer pairs a 4xx status with a JSON error code from the auth service. The table of
    // the next test has 401 and 403 as well, but without such a code, and there the session is
    // kept.
    void refusedRenewalSignsOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("unknown refresh token") << 400 << QByteArray(R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token: Refresh Token Not Found"})");
        QTest::newRow("already used") << 400 << QByteArray(R"({"code":"refresh_token_already_used","message":"Invalid Refresh Token: Already Used"})");
        QTest::newRow("session gone") << 403 << QByteArray(R"({"code":"session_not_found","message":"Session not found"})");
        QTest::newRow("bad token") << 401 << QByteArray(R"({"code":"bad_jwt","message":"invalid JWT"})");
    }
    void refusedRenewalSignsOut()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("old-access"), QStringLiteral("refresh-1"), nowSecs() - 10));
        runTask(h.auth().restoreSession());
        h.transport->respond({status, {}, body});

        // The request that found the expired token goes out as anonymous.
        const HttpRequest request = runTask(h.client->authorize(restRequest()));
        // Without a session the project key takes the token's place, so the request still goes out
        // instead of failing.
        QCOMPARE(request.header("Authorization"), "Bearer " + kKey.toUtf8());
        QVERIFY(!h.client->currentSession());
        QCOMPARE(h.eventNames().last(), QStringLiteral("signedOut"));
        // The stored copy has to go as well, or the next start would restore a session the service
        // has already refused.
        QVERIFY(!h.storage->contains(kSessionKey));
        settle();
        QCOMPARE(h.transport->requestCount(), 1); // no retry of a refused token
    }

    // The status alone doesn't decide: a 200 with an HTML page is no new session, a 401 page
    // carries no error code, and a 429 does have a code but says nothing about the refresh token.
    // Ending the session on any of these would sign users out because of their network.
    void unreachableServiceKeepsTheSessionAndRetries_data()
    {
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray page("<html><body>Please sign in to the network</body></html>");
        QTest::newRow("no connection") << true << 0 << QByteArray();
        QTest::newRow("service unavailable") << false << 503 << QByteArray("upstream unavailable");
        QTest::newRow("gateway error") << false << 502 << QByteArray("upstream unavailable");
        // Answers that are no verdict of the auth service on the refresh token.
        QTest::newRow("captive portal page") << false << 200 << page;
        QTest::newRow("proxy wants credentials") << false << 407 << page;
        QTest::newRow("rate limited") << false << 429
                                       << QByteArray(R"({"code":"over_request_rate_limit","message":"Rate limit"})");
        QTest::newRow("a proxy's 401 page") << false << 401 << page;
        QTest::newRow("a proxy's empty 403") << false << 403 << QByteArray();
        QTest::newRow("not found") << false << 404 << QByteArray(R"({"message":"no route"})");
    }
    void unreachableServiceKeepsTheSessionAndRetries()
    {
        QFETCH(bool, noAnswer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("old-access"), QStringLiteral("refresh-1"), nowSecs() - 10));
        // The first answer fails and the second, queued below, succeeds, so the test needs exactly
        // two tries. The status and body columns are ignored when there is no answer at all.
        if (noAnswer)
            h.transport->failNext();
        else
            h.transport->respond({status, {}, body});
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("new-access"), QStringLiteral("refresh-2")));
        h.start();

        QTRY_COMPARE(h.requestsTo(QStringLiteral("/token"), QStringLiteral("refresh_token")), 2);
        // The full list of events shows that no signedOut came between the failed try and the
        // successful one.
        QTRY_COMPARE(h.eventNames(), (QStringList{QStringLiteral("initialSession+session"),
                                                  QStringLiteral("tokenRefreshed+session")}));
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("new-access"));
        // Both tries used the kept session's refresh token.
        for (const HttpRequest &r : h.transport->requests())
            QCOMPARE(js(jsonBody(r)), js({{"refresh_token", "refresh-1"}}));
    }

    // An unreachable service must not turn a signed-in user's request into an anonymous one:
    // authorize() goes on with the old token, and the session stays in memory and in storage.
    void requestDuringOutageKeepsTheCurrentToken()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("old-access"), QStringLiteral("refresh-1"), nowSecs() - 10));
        runTask(h.auth().restoreSession());
        h.transport->failNext();
        const HttpRequest request = runTask(h.client->authorize(restRequest()));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer old-access"));
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("old-access"));
        QVERIFY(h.storage->contains(kSessionKey));
    }

    void renewalFinishingAfterSignOutIsDropped()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("old-access"), QStringLiteral("refresh-1"), nowSecs() - 10));
        runTask(h.auth().restoreSession());
        // Answers are used in the order of the requests: the new session for the renewal, then the
        // empty 204 for the sign-out.
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("new-access"), QStringLiteral("refresh-2")));
        h.transport->respond({204, {}, {}});

        auto renewal = h.auth().refreshSession(); // under way, its answer not yet in
        runTask(h.auth().signOut());
        // The renewal may return or throw here; only what it leaves behind matters. It is awaited
        // so that its answer has been dealt with before the checks.
        try {
            runTask(std::move(renewal));
        } catch (...) {
        }
        settle();
        QVERIFY(!h.client->currentSession());
        // A tokenRefreshed event here would mean that the late answer had signed the user in
        // again.
        QCOMPARE(h.eventNames(), (QStringList{QStringLiteral("initialSession+session"), QStringLiteral("signedOut")}));
        QVERIFY(!h.storage->contains(kSessionKey));
    }

    // With no session there is no refresh token to send, so the call throws an AuthException
    // before any request is made.
    void refreshSessionWithoutSessionFails()
    {
        ClientHarness h;
        h.start();
        QVERIFY_THROWS_EXCEPTION(AuthException, runTask(h.auth().refreshSession()));
        QCOMPARE(h.transport->requestCount(), 0);
    }
};

// The token renewals and timers need an event loop but no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(RefreshTest)
#include "tst_refresh.moc"
