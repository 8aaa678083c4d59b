// The client on the program's own plugins: the session in the secure credential store and the
// returning links on the deep-link channel (here the in-memory stand-ins of the host's plugins).

#include "tst_auth_fixture.h"

#include "core/backend/link_handler_platform.h"
#include "core/backend/session_storage_secure.h"
#include "support/in_memory_platform.h"

#include "channel_names.h"

using namespace kavri::backend;
using namespace kavri::test;

class BackendClientPlatformTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionAndLinksGoThroughThePlatform()
    {
        kavri::engine::PluginRegistry registry;
        InMemoryPlatform platform(registry);
        // The program was opened by the browser returning from a sign-in, before the client listened.
        platform.emitDeepLink(QStringLiteral("kavriapp://login-callback?code=code-1"));
        platform.secrets().insert(kSessionKey + QStringLiteral("-code-verifier"), QStringLiteral("verifier-1"));
        platform.secrets().insert(kSessionKey, storedText(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));

        auto transport = std::make_shared<FakeTransport>();
        transport->respondJson(200, sessionAnswer(QStringLiteral("access-g"), QStringLiteral("refresh-g")));
        // The program's own dependencies, with the network swapped for the fake.
        BackendDependencies deps = programDependencies(&registry);
        QVERIFY(deps.transport && deps.sessionStorage && deps.links);
        deps.transport = transport;
        BackendClient client(testConfig(), deps);
        QStringList events;
        auto sub = client.onAuthStateChange([&](const AuthEvent &e) { events.append(toString(e.event)); });

        runTask(client.start());
        QCOMPARE(events.value(0), QStringLiteral("initialSession"));
        QTRY_COMPARE(events, (QStringList{QStringLiteral("initialSession"), QStringLiteral("signedIn")}));
        QCOMPARE(client.currentSession()->accessToken(), QStringLiteral("access-g"));
        QCOMPARE(js(jsonBody(transport->lastRequest())), js({{"auth_code", "code-1"}, {"code_verifier", "verifier-1"}}));
        QTRY_VERIFY(!platform.secrets().contains(kSessionKey + QStringLiteral("-code-verifier")));
        QTRY_COMPARE(js(parseJson(platform.secrets().value(kSessionKey).toUtf8())["access_token"]), js("access-g"));

        // A later link that is not a sign-in changes nothing; sign-out empties the store.
        platform.emitDeepLink(QStringLiteral("kavriapp://listing/42"));
        transport->respond({204, {}, {}});
        runTask(client.auth().signOut());
        QVERIFY(!platform.secrets().contains(kSessionKey));
        QCOMPARE(transport->requestCount(), 2);
    }

    void lockedKeychainStartsSignedOut()
    {
        kavri::engine::PluginRegistry registry;
        InMemoryPlatform platform(registry);
        platform.secrets().insert(kSessionKey, storedText(sessionAnswer(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
        platform.failCalls(kavri::channels::SecureStorage, QStringLiteral("read"), QStringLiteral("error"),
                           QStringLiteral("keychain locked"));
        BackendDependencies deps;
        deps.transport = std::make_shared<FakeTransport>();
        deps.sessionStorage = std::make_shared<SecureSessionStorage>(&registry);
        BackendClient client(testConfig(), deps);
        runTask(client.start());
        QVERIFY(!client.currentSession());
        QVERIFY(platform.secrets().contains(kSessionKey));
    }
};

QTEST_GUILESS_MAIN(BackendClientPlatformTest)
#include "tst_backend_client_platform.moc"
