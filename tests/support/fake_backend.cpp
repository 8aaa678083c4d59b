#include "fake_backend.h"

#include "support/async.h"

#include <QDateTime>

namespace kavri::test {

FakeBackend::FakeBackend(std::optional<QString> signedInUserId, QString email)
    : m_transport(std::make_shared<FakeTransport>())
    , m_storage(std::make_shared<backend::MemorySessionStorage>())
{
    const backend::BackendConfig config(QUrl(baseUrl()),
                                        QStringLiteral("sb_publishable_abcdefghijklmnopqrstuvwxyz01234"),
                                        QStringLiteral("kavri-desktop/1.0.0"));
    if (signedInUserId) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const backend::Json answer = {
            {"access_token", "access-" + signedInUserId->toStdString()},
            {"token_type", "bearer"},
            {"expires_in", 3600},
            {"expires_at", now + 3600},
            {"refresh_token", "refresh-" + signedInUserId->toStdString()},
            {"user", {{"id", *signedInUserId}, {"aud", "authenticated"}, {"role", "authenticated"}, {"email", email}}}};
        const auto session = backend::AuthSession::fromResponse(answer, now);
        m_storage->set(config.sessionStorageKey(), QString::fromUtf8(backend::dumpJson(session->toJson())));
    }
    backend::BackendDependencies deps;
    deps.transport = m_transport;
    deps.sessionStorage = m_storage;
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
