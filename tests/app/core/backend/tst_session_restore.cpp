// Start-up: the stored session is current before any network call; recovery runs afterwards.

#include "tst_auth_fixture.h"

using namespace kavri::backend;
using namespace kavri::test;

// The cases seed storage and queue answers on a ClientHarness first and call start() afterwards,
// because restore reads what is there at that moment. Checks placed directly after start() look at
// what the first screen gets. Checks on later work come after settle() or inside a QTRY_ macro,
// which lets the event loop run.
class SessionRestoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartHasNoSessionAndMakesNoCall()
    {
        ClientHarness h;
        h.start();
        // A recorded event name ends in "+session" when the event carries a session, so the bare
        // name here says there was none.
        QCOMPARE(h.eventNames(), QStringList{QStringLiteral("initialSession")});
        QVERIFY(!h.client->currentSession());
        settle();
        // Counted after settle(), so that a call made late by the event loop would be caught too.
        QCOMPARE(h.transport->requestCount(), 0);
        QCOMPARE(h.eventNames().size(), 1);
        QVERIFY(h.links->isListened());
    }

    void validStoredSessionIsCurrentWithoutNetwork()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        h.start();
        QCOMPARE(h.eventNames(), QStringList{QStringLiteral("initialSession+session")});
        // QCOMPARE leaves the test function on failure, so a missing session stops at the event
        // check above and this dereference is not reached.
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("access-1"));
        QCOMPARE(h.client->currentUser()->id(), QStringLiteral("user-1"));
        QCOMPARE(h.client->currentUser()->email(), QStringLiteral("ana@example.com"));
        settle();
        QCOMPARE(h.transport->requestCount(), 0);
    }

    void expiredSessionIsCurrentAtOnceThenRenewed()
    {
        ClientHarness h;
        // The expiry lies a minute in the past, which is what makes restore ask for a renewal.
        h.store(sessionAnswer(QStringLiteral("old-access"), QStringLiteral("refresh-1"), nowSecs() - 60));
        // Queued before start(), because the renewal can go out as soon as the client runs.
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("new-access"), QStringLiteral("refresh-2")));
        h.start();

        // What the first screen sees: the stored session, still expired.
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("old-access"));
        // Only the first event is compared here. The renewal may add another, and value(0) yields
        // an empty string instead of asserting when the list is empty.
        QCOMPARE(h.eventNames().value(0), QStringLiteral("initialSession+session"));

        // Waits for the second event to arrive; the at(1) below relies on the list having that
        // size.
        QTRY_COMPARE(h.eventNames().size(), 2);
        QCOMPARE(h.eventNames().at(1), QStringLiteral("tokenRefreshed+session"));
        QCOMPARE(h.client->currentSession()->accessToken(), QStringLiteral("new-access"));
        QCOMPARE(h.transport->requestCount(), 1);
        const HttpRequest &refresh = h.transport->lastRequest();
        QCOMPARE(refresh.url.path(), QStringLiteral("/auth/v1/token"));
        QCOMPARE(QUrlQuery(refresh.url).queryItemValue(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
        // The renewal is paid for with the stored token, refresh-1, and not with the one in the
        // answer.
        QCOMPARE(js(jsonBody(refresh)), js({{"refresh_token", "refresh-1"}}));
        // The new pair must reach storage as well as memory. If refresh-1 stayed there, the next
        // start would send a token that has already been exchanged.
        QCOMPARE(js(h.storedSession()["access_token"]), js("new-access"));
        QCOMPARE(js(h.storedSession()["refresh_token"]), js("refresh-2"));
    }

    void expiredSessionWithoutRefreshTokenIsSignedOut_data()
    {
        // With withKey the entry has a refresh_token that is empty; without it the key is erased.
        // Both must end the same way.
        QTest::addColumn<bool>("withKey");
        QTest::newRow("empty refresh token") << true;
        QTest::newRow("no refresh token") << false;
    }
    void expiredSessionWithoutRefreshTokenIsSignedOut()
    {
        QFETCH(bool, withKey);
        ClientHarness h;
        Json stored = sessionAnswer(QStringLiteral("old-access"), QString(), nowSecs() - 60);
        if (!withKey)
            stored.erase("refresh_token");
        h.store(stored);
        h.start();
        // The extra parentheses are needed because the preprocessor would take the comma inside
        // the braces as a macro argument separator. The session is still announced first, and the
        // sign-out follows.
        QTRY_COMPARE(h.eventNames(), (QStringList{QStringLiteral("initialSession+session"), QStringLiteral("signedOut")}));
        QVERIFY(!h.client->currentSession());
        QVERIFY(!h.storage->contains(kSessionKey));
        settle();
        // With no refresh token there is nothing to send, so the sign-out is decided locally.
        QCOMPARE(h.transport->requestCount(), 0);
    }

    void incompleteStoredSessionIsSignedOut_data()
    {
        // The column holds raw text instead of Json, since the last two rows could not be written
        // as a session object. The first three rows each lack one field of an otherwise complete
        // session.
        QTest::addColumn<QString>("stored");
        Json noAccess = sessionAnswer(QStringLiteral("a"), QStringLiteral("r"));
        noAccess.erase("access_token");
        Json noUserId = sessionAnswer(QStringLiteral("a"), QStringLiteral("r"));
        noUserId["user"].erase("id");
        Json noExpiry = sessionAnswer(QStringLiteral("a"), QStringLiteral("r"));
        noExpiry.erase("expires_at");
        QTest::newRow("no access token") << storedText(noAccess);
        QTest::newRow("user without id") << storedText(noUserId);
        QTest::newRow("no expiry") << storedText(noExpiry);
        QTest::newRow("not JSON") << QStringLiteral("{\"access_token\":");
        QTest::newRow("not an object") << QStringLiteral("[1,2]");
    }
    void incompleteStoredSessionIsSignedOut()
    {
        QFETCH(QString, stored);
        ClientHarness h;
        // Written straight to storage so that broken text arrives unchanged.
        h.storage->set(kSessionKey, stored);
        h.start();
        // Unlike an expired session, an unusable entry is not current even for a moment: the first
        // event carries no session, then signedOut follows and the entry is removed.
        QCOMPARE(h.eventNames().value(0), QStringLiteral("initialSession"));
        QVERIFY(!h.client->currentSession());
        QTRY_COMPARE(h.eventNames(), (QStringList{QStringLiteral("initialSession"), QStringLiteral("signedOut")}));
        QVERIFY(!h.storage->contains(kSessionKey));
        QCOMPARE(h.transport->requestCount(), 0);
    }

    void unreadableStoreLeavesNoSessionAndKeepsTheEntry()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        // Switched on only after the entry is written, so the entry exists but start() cannot read
        // it.
        h.storage->setReadsFail(true);
        h.start();
        QCOMPARE(h.eventNames(), QStringList{QStringLiteral("initialSession")});
        QVERIFY(!h.client->currentSession());
        settle();
        // No signedOut follows here. A failed read says nothing about the entry, whereas malformed
        // text does lead to a sign-out.
        QCOMPARE(h.eventNames().size(), 1);
        // A locked keychain may open next time: the entry is not thrown away.
        QVERIFY(h.storage->contains(kSessionKey));
        QCOMPARE(h.transport->requestCount(), 0);
    }

    void sessionKeyUsesTheFirstHostLabel_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("key");
        // The key is "sb-", the host up to its first dot, then "-auth-token". The port plays no
        // part, and a numeric address is cut the same way, which leaves 127.
        QTest::newRow("hosted project") << QStringLiteral("https://xyzproject.supabase.co") << QStringLiteral("sb-xyzproject-auth-token");
        QTest::newRow("local address") << QStringLiteral("http://127.0.0.1:54321") << QStringLiteral("sb-127-auth-token");
        QTest::newRow("single label") << QStringLiteral("http://localhost:54321") << QStringLiteral("sb-localhost-auth-token");
    }
    void sessionKeyUsesTheFirstHostLabel()
    {
        QFETCH(QString, base);
        QFETCH(QString, key);
        QCOMPARE(testConfig(base).sessionStorageKey(), key);

        // The client reads and writes under that key.
        ClientHarness h(ClientHarness::fastRetries(), base);
        // Stored under the literal key from the row, so the session is found only if the client
        // derives the same one.
        h.storage->set(key, storedText(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
        h.start();
        QVERIFY(h.client->currentSession());
        h.transport->respond({204, {}, {}});
        runTask(h.auth().signOut());
        QTRY_VERIFY(!h.storage->contains(key));
    }

    void everySessionEventIsStoredAndSignOutRemovesIt()
    {
        ClientHarness h;
        h.start();
        h.signIn(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        QCOMPARE(js(h.storedSession()["access_token"]), js("access-1"));
        QCOMPARE(js(h.storedSession()["user"]["id"]), js("user-1"));

        // What was stored restores to the same session in a new run.
        const QString text = h.storage->value(kSessionKey);
        // A second harness stands for the next run; the stored text is carried over by hand.
        ClientHarness next;
        next.storage->set(kSessionKey, text);
        next.start();
        QCOMPARE(next.client->currentSession()->accessToken(), QStringLiteral("access-1"));
        QCOMPARE(next.client->currentSession()->refreshToken(), QStringLiteral("refresh-1"));
        // Compared with the live session of the first client, because the expiry depends on the
        // clock. The sign-out of that client therefore has to come after this line.
        QCOMPARE(next.client->currentSession()->expiresAt(), h.client->currentSession()->expiresAt());
        QCOMPARE(next.client->currentUser()->email(), QStringLiteral("ana@example.com"));

        h.transport->respond({204, {}, {}});
        runTask(h.auth().signOut());
        QVERIFY(!h.storage->contains(kSessionKey));
    }
};

// A core application is enough: the waits need an event loop but no windows.
QTEST_GUILESS_MAIN(SessionRestoreTest)
#include "tst_session_restore.moc"
