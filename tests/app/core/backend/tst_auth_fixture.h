#pragma once

// Shared pieces of the auth and backend-client tests: a client over a FakeTransport and an
// in-memory secure store, session answers as the auth service sends them, and recording fakes for
// links and the realtime token.

#include "core/backend/backend_client.h"
#include "support/async.h"
#include "support/auth_answers.h"
#include "support/fake_transport.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QTest>

#include <memory>
#include <vector>

namespace kavri::test {

inline const QString kBase = QStringLiteral("https://abcdefghijklmnop.supabase.co");
inline const QString kKey = QStringLiteral("sb_publishable_abcdefghijklmnopqrstuvwxyz01234");
inline const QString kSessionKey = QStringLiteral("sb-abcdefghijklmnop-auth-token");

inline backend::BackendConfig testConfig(const QString &base = kBase)
{
    return backend::BackendConfig(QUrl(base), kKey, QStringLiteral("kavri-desktop/1.0.0"));
}

// Compact JSON text, for comparing JSON values in QCOMPARE.
inline QByteArray js(const backend::Json &json)
{
    return backend::dumpJson(json);
}

inline QString storedText(const backend::Json &json)
{
    return QString::fromUtf8(backend::dumpJson(json));
}

// The in-memory store, optionally finishing each write and removal on a later turn of the event
// loop, as the platform's store does.
class TestStorage : public backend::MemorySessionStorage
{
public:
    bool deferred = false;

    QCoro::Task<void> write(QString key, QString value) override
    {
        if (deferred)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await MemorySessionStorage::write(key, value);
    }
    QCoro::Task<void> remove(QString key) override
    {
        if (deferred)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await MemorySessionStorage::remove(key);
    }
};

class RecordingLinks : public backend::LinkSource
{
public:
    void listen(std::function<void(const QUrl &)> onLink) override { m_onLink = std::move(onLink); }
    void open(const QString &link)
    {
        if (m_onLink)
            m_onLink(QUrl(link));
    }
    bool isListened() const { return static_cast<bool>(m_onLink); }

private:
    std::function<void(const QUrl &)> m_onLink;
};

class RecordingRealtime : public backend::RealtimeAuth
{
public:
    void setAuth(const QString &token) override { tokens.append(token); }
    QStringList tokens;
};

// One client with its fakes, and every auth event and error it announced.
struct ClientHarness
{
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<TestStorage> storage = std::make_shared<TestStorage>();
    std::shared_ptr<RecordingLinks> links = std::make_shared<RecordingLinks>();
    std::unique_ptr<backend::BackendClient> client;
    std::vector<backend::AuthEvent> events;
    QStringList errors;
    backend::Subscription eventSub;
    backend::Subscription errorSub;

    explicit ClientHarness(backend::AuthOptions options = fastRetries(), const QString &base = kBase)
    {
        backend::BackendDependencies deps;
        deps.transport = transport;
        deps.sessionStorage = storage;
        deps.links = links;
        deps.authOptions = std::move(options);
        client = std::make_unique<backend::BackendClient>(testConfig(base), std::move(deps));
        eventSub = client->onAuthStateChange([this](const backend::AuthEvent &e) { events.push_back(e); });
        errorSub = client->onAuthError([this](const backend::AuthException &e) { errors.append(e.message()); });
    }

    static backend::AuthOptions fastRetries()
    {
        backend::AuthOptions options;
        options.retryDelay = std::chrono::milliseconds(5);
        options.maxRetryDelay = std::chrono::milliseconds(20);
        return options;
    }

    void store(const backend::Json &session) { storage->set(kSessionKey, storedText(session)); }
    void start() { runTask(client->start()); }
    backend::AuthClient &auth() { return client->auth(); }

    // Signs in through the password grant, answered with `session`.
    void signIn(const backend::Json &session)
    {
        transport->respondJson(200, session);
        runTask(auth().signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret1")));
    }

    QStringList eventNames() const
    {
        QStringList names;
        for (const auto &e : events)
            names.append(backend::toString(e.event) + (e.session ? QStringLiteral("+session") : QString()));
        return names;
    }

    int requestsTo(const QString &pathEnd, const QString &grant = QString()) const
    {
        int count = 0;
        for (const auto &r : transport->requests()) {
            if (!r.url.path().endsWith(pathEnd))
                continue;
            if (!grant.isEmpty() && QUrlQuery(r.url).queryItemValue(QStringLiteral("grant_type")) != grant)
                continue;
            ++count;
        }
        return count;
    }

    // The session stored in the secure store, parsed; null when none.
    backend::Json storedSession() const
    {
        if (!storage->contains(kSessionKey))
            return nullptr;
        return backend::parseJson(storage->value(kSessionKey).toUtf8());
    }
};

// Lets queued work run (answers of the fake transport come on a later turn) when a test needs to
// show that nothing more happens.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QTest::qWait(10);
}

} // namespace kavri::test
