/*
 * Builds a BackendClient over fakes and runs its start to completion inside the constructor, so
 * tests get a started client. A signed-in user is set up by putting a serialized session into the
 * in-memory storage that the client is given; nullopt leaves that storage empty.
 */
#include "fake_backend.h"

#include "support/async.h"
#include "support/auth_answers.h"


namespace kavri::test {

FakeBackend::FakeBackend(std::optional<QString> signedInUserId, QString email)
    : m_transport(std::make_shared<FakeTransport>())
    , m_storage(std::make_shared<backend::MemorySessionStorage>())
{
    const backend::BackendConfig config(QUrl(baseUrl()),
                                        QStringLiteral("sb_publishable_abcdefghijklmnopqrstuvwxyz01234"),
                                        QStringLiteral("kavri-desktop/1.0.0"));
    if (signedInUserId) {
        const qint64 now = nowSecs();
        const backend::Json answer = sessionAnswerFor(*signedInUserId, email);
        const auto session = backend::AuthSession::fromResponse(answer, now);
        // Written before the client starts, under the key taken from the same config, because
        // start() looks for a session there.
        m_storage->set(config.sessionStorageKey(), QString::fromUtf8(backend::dumpJson(session->toJson())));
    }
    backend::BackendDependencies deps;
    deps.transport = m_transport;
    deps.sessionStorage = m_storage;
    // The factory keeps a pointer to m_realtime, which is declared before m_client and so outlives
    // it.
    deps.realtimeOptions.socketFactory = m_realtime.socketFactory();
    deps.realtimeOptions.timers = m_timers;
    m_client = std::make_unique<backend::BackendClient>(config, std::move(deps));
    runTask(m_client->start());
}

FakeBackend::~FakeBackend() = default;

QString FakeBackend::restTable(const QString &table)
{
    return baseUrl() + QStringLiteral("/rest/v1/") + table;
}

QString FakeBackend::storageBase()
{
    return baseUrl() + QStringLiteral("/storage/v1");
}

} // namespace kavri::test
