// The backend client as a whole: its addresses, the headers of REST and storage requests, the
// realtime token that follows the session, and the one process-wide instance.

#include "tst_auth_fixture.h"

using namespace kavri::backend;
using namespace kavri::test;

namespace {
// Has a method and an address but no headers, so whatever a test finds after authorize() was set
// by the test or added by the client.
HttpRequest storageRequest()
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(kBase + QStringLiteral("/storage/v1/object/avatars/u/avatar.png"));
    return request;
}
} // namespace

class BackendClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // From each base address come the REST and realtime ones. The realtime scheme follows the
    // base: https gives wss, http gives ws.
    void serviceAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("realtime");
        QTest::newRow("hosted") << "https://abcdefghijklmnop.supabase.co"
                                << "https://abcdefghijklmnop.supabase.co/rest/v1"
                                << "wss://abcdefghijklmnop.supabase.co/realtime/v1";
        QTest::newRow("local") << "http://127.0.0.1:54321" << "http://127.0.0.1:54321/rest/v1"
                               << "ws://127.0.0.1:54321/realtime/v1";
        // The slash at the end must not be doubled: the result is "/rest/v1", not "//rest/v1".
        QTest::newRow("trailing slash") << "http://127.0.0.1:54321/" << "http://127.0.0.1:54321/rest/v1"
                                        << "ws://127.0.0.1:54321/realtime/v1";
        // Only the scheme changes, not a host that contains "http".
        QTest::newRow("http in host") << "https://httpbin.example.com" << "https://httpbin.example.com/rest/v1"
                                      << "wss://httpbin.example.com/realtime/v1";
    }
    void serviceAddresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, rest);
        QFETCH(QString, realtime);
        const BackendConfig config = testConfig(base);
        QCOMPARE(config.restUrl().toString(), rest);
        // The auth and storage addresses differ from the REST one in a single path part, so they
        // are derived from it: "/rest/v1" becomes "/auth/v1" or "/storage/v1".
        QCOMPARE(config.authUrl().toString(), QString(rest).replace(QStringLiteral("/rest/"), QStringLiteral("/auth/")));
        QCOMPARE(config.storageUrl().toString(), QString(rest).replace(QStringLiteral("/rest/"), QStringLiteral("/storage/")));
        QCOMPARE(config.realtimeUrl().toString(), realtime);
        // The socket address adds "/websocket" to the realtime path and carries the key in its
        // query.
        const QUrl socket = config.realtimeSocketUrl();
        QCOMPARE(socket.path(), QStringLiteral("/realtime/v1/websocket"));
        QCOMPARE(QUrlQuery(socket).queryItemValue(QStringLiteral("apikey")), kKey);
    }

    // The values depend on the build, so only their form is checked.
    void buildConfigurationIsUsable()
    {
        const BackendConfig config = BackendConfig::fromBuild();
        QVERIFY(config.baseUrl().isValid());
        QVERIFY(!config.baseUrl().host().isEmpty());
        QVERIFY(!config.publishableKey().isEmpty());
        QVERIFY(config.sessionStorageKey().startsWith(QStringLiteral("sb-")));
        // Under a shared key, the session and the code verifier would overwrite each other in the
        // store.
        QVERIFY(config.codeVerifierStorageKey() != config.sessionStorageKey());
    }

    // Without a session the publishable key also stands in for the access token, so it goes out as
    // apikey and as bearer.
    void restRequestWhileSignedOutCarriesTheKeyTwice()
    {
        ClientHarness h;
        h.start();
        h.transport->respondJson(200, Json::array());
        runTask(h.client->from(QStringLiteral("products")).select().execute());
        const HttpRequest &r = h.transport->lastRequest();
        QVERIFY(r.url.toString().startsWith(kBase + QStringLiteral("/rest/v1/products")));
        QCOMPARE(r.header("apikey"), kKey.toUtf8());
        QCOMPARE(r.header("Authorization"), "Bearer " + kKey.toUtf8());
        QCOMPARE(r.header("X-Client-Info"), QByteArray("kavri-desktop/1.0.0"));
    }

    // The session is put in the store before start(), which picks it up, so no sign-in request is
    // needed. The bearer is then the user's token while apikey stays the publishable key.
    void restRequestWhileSignedInCarriesTheToken()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        h.start();
        h.transport->respondJson(200, 5);
        runTask(h.client->rpc(QStringLiteral("unread_count")));
        const HttpRequest &r = h.transport->lastRequest();
        QCOMPARE(r.url.path(), QStringLiteral("/rest/v1/rpc/unread_count"));
        QCOMPARE(r.header("apikey"), kKey.toUtf8());
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer access-1"));
    }

    // Storage requests get their headers by the same rule as REST ones.
    void storageRequestWhileSignedInCarriesTheToken()
    {
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        h.start();
        h.transport->respondJson(200, Json::array());
        runTask(h.client->storage().from(QStringLiteral("product-images")).list(QStringLiteral("u1/p1")));
        const HttpRequest &r = h.transport->lastRequest();
        QVERIFY(r.url.toString().startsWith(kBase + QStringLiteral("/storage/v1/")));
        QCOMPARE(r.header("apikey"), kKey.toUtf8());
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer access-1"));
        QCOMPARE(r.header("X-Client-Info"), QByteArray("kavri-desktop/1.0.0"));
    }

    // Each row sets one of the three headers the client would add itself. Two of the names are in
    // another case, since HTTP header names do not depend on case.
    void headersAlreadySetAreKept_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("authorization") << QByteArray("Authorization") << QByteArray("Bearer caller-token");
        QTest::newRow("apikey, other case") << QByteArray("APIKEY") << QByteArray("caller-key");
        QTest::newRow("client info") << QByteArray("x-client-info") << QByteArray("caller/2.0");
    }
    void headersAlreadySetAreKept()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        ClientHarness h;
        h.store(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        h.start();
        HttpRequest request = storageRequest();
        request.setHeader(name, value);
        const HttpRequest out = runTask(h.client->authorize(request));
        QCOMPARE(out.header(name), value);
        // Counting without regard to case finds a second copy that header() alone would not
        // reveal, such as "apikey" added beside the caller's "APIKEY".
        int count = 0;
        for (const auto &header : out.headers)
            count += header.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
        QCOMPARE(count, 1);
        // The others are still added.
        QCOMPARE(out.headers.size(), 3);
    }

    // Follows the token given to the realtime connection through a whole session: the key while
    // signed out, the access token while signed in, and the new token after each renewal.
    void realtimeTokenFollowsTheSession()
    {
        ClientHarness h;
        RecordingRealtime realtime;
        h.client->setRealtimeAuth(&realtime);
        // Attaching hands over a token at once, before start(), and with no session that is the
        // key.
        QCOMPARE(realtime.tokens, QStringList{kKey});

        // This session ran out 10 seconds ago, so the client renews it on its own after start().
        // The answer must therefore be queued before start() is called.
        h.store(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1"), nowSecs() - 10));
        h.transport->respondJson(200, sessionAnswer(QStringLiteral("access-2"), QStringLiteral("refresh-2")));
        h.start();
        // value(1) gives an empty string if the entry is absent, so a missing token fails the
        // comparison where at(1) would stop the program.
        QCOMPARE(realtime.tokens.value(1), QStringLiteral("access-1")); // initial session
        // The renewal ends on a later turn of the event loop, so this waits for the third token.
        QTRY_COMPARE(realtime.tokens.size(), 3);
        QCOMPARE(realtime.tokens.at(2), QStringLiteral("access-2")); // renewed

        h.transport->respond({204, {}, {}});
        runTask(h.auth().signOut());
        QCOMPARE(realtime.tokens.last(), kKey);

        h.signIn(sessionAnswer(QStringLiteral("access-3"), QStringLiteral("refresh-3")));
        QCOMPARE(realtime.tokens, (QStringList{kKey, QStringLiteral("access-1"), QStringLiteral("access-2"), kKey,
                                               QStringLiteral("access-3")}));
        QCOMPARE(h.client->realtimeAccessToken(), QStringLiteral("access-3"));

        // A connection attached later starts from the current token.
        RecordingRealtime late;
        h.client->setRealtimeAuth(&late);
        QCOMPARE(late.tokens, QStringList{QStringLiteral("access-3")});
    }

    // The instance lasts for the whole process, so the first two checks hold only while nothing
    // before them has called initialize(). The other tests build clients of their own and leave it
    // alone.
    void initializeOncePerProcess()
    {
        QVERIFY(!BackendClient::isInitialized());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, BackendClient::instance());

        auto storage = std::make_shared<MemorySessionStorage>();
        storage->set(kSessionKey, storedText(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
        BackendDependencies first;
        first.transport = std::make_shared<FakeTransport>();
        first.sessionStorage = storage;
        runTask(BackendClient::initialize(testConfig(), first));
        QVERIFY(BackendClient::isInitialized());
        BackendClient &client = BackendClient::instance();
        QCOMPARE(client.currentSession()->accessToken(), QStringLiteral("access-1"));

        // A second call changes nothing: same client, same session, its storage never read.
        auto otherStorage = std::make_shared<MemorySessionStorage>();
        // Any read of this store would fail, so a second initialize() that tried to load a session
        // would not go unnoticed.
        otherStorage->setReadsFail(true);
        BackendDependencies second;
        second.transport = std::make_shared<FakeTransport>();
        second.sessionStorage = otherStorage;
        runTask(BackendClient::initialize(testConfig(QStringLiteral("http://127.0.0.1:9")), second));
        // Comparing addresses shows it is the same object, not an equal one; the base address then
        // shows that the second configuration was ignored.
        QCOMPARE(&BackendClient::instance(), &client);
        QCOMPARE(client.config().baseUrl().toString(), kBase);
        QCOMPARE(client.currentSession()->accessToken(), QStringLiteral("access-1"));
    }
};

QTEST_GUILESS_MAIN(BackendClientTest)
#include "tst_backend_client.moc"
