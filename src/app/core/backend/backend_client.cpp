/*
 * Builds the backend client, keeps the process-wide instance and wires its parts together. The
 * constructor gives the auth client its transport and session store, and routes auth events to the
 * follower that feeds the realtime token. start() then restores the session, listens for returning
 * links and starts recovery, in that order. The REST and storage clients are built on this object
 * as their request context, so authorize() supplies their headers.
 */
#include "core/backend/backend_client.h"

#include "core/backend/link_handler_platform.h"
#include "core/backend/network_transport.h"
#include "core/backend/session_storage_secure.h"

#include <QPointer>

#include <stdexcept>

namespace kavri::backend {

namespace {
BackendClient *s_instance = nullptr;
}

BackendDependencies programDependencies(kavri::engine::PluginRegistry *registry)
{
    BackendDependencies dependencies;
    dependencies.transport = std::make_shared<NetworkTransport>();
    dependencies.sessionStorage = std::make_shared<SecureSessionStorage>(registry);
    dependencies.links = std::make_shared<DeepLinkSource>(registry);
    return dependencies;
}

BackendClient::BackendClient(BackendConfig config, BackendDependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_transport(std::move(dependencies.transport))
    , m_sessionStorage(std::move(dependencies.sessionStorage))
    , m_links(std::move(dependencies.links))
    , m_rest(*this)
    , m_storage(*this)
    , m_realtimeToken(m_config.publishableKey())
{
    // Checked before the dereferences below. A null `links` passes, because start() skips it.
    if (!m_transport || !m_sessionStorage)
        throw std::invalid_argument("BackendClient needs a transport and a session storage");
    m_auth = std::make_unique<AuthClient>(m_config, *m_transport, *m_sessionStorage,
                                          std::move(dependencies.authOptions));
    // Subscribed here, before start() can restore a session, so the follower also hears the
    // initial-session event.
    m_realtimeListener = m_auth->onAuthStateChange(
        [this](const AuthEvent &event) { m_realtimeToken.onAuthEvent(event); });
    m_realtime = std::make_unique<RealtimeClient>(m_config.realtimeSocketUrl(), m_config.publishableKey(), this,
                                                  std::move(dependencies.realtimeOptions));
    m_realtimeToken.attach(m_realtime.get());
}

BackendClient::~BackendClient()
{
    // A client constructed directly, beside the process-wide one, must not clear the pointer.
    if (s_instance == this)
        s_instance = nullptr;
}

QCoro::Task<void> BackendClient::initialize(BackendConfig config, BackendDependencies dependencies)
{
    if (s_instance)
        co_return;
    // Lives as long as the process.
    s_instance = new BackendClient(std::move(config), std::move(dependencies));
    // The pointer is already set while this waits, so isInitialized() can be true before the
    // session is restored.
    co_await s_instance->start();
}

bool BackendClient::isInitialized()
{
    return s_instance != nullptr;
}

BackendClient &BackendClient::instance()
{
    if (!s_instance)
        throw std::logic_error("BackendClient::initialize() has not been called");
    return *s_instance;
}

QCoro::Task<void> BackendClient::start()
{
    if (m_started)
        co_return;
    // Set before the first suspension, so a second call made during the restore returns at once
    // instead of starting twice.
    m_started = true;
    co_await m_auth->restoreSession();
    if (m_links) {
        // The link source is shared and may outlive this client; the guarded pointer turns a late
        // link into a no-op.
        QPointer<BackendClient> self(this);
        m_links->listen([self](const QUrl &link) {
            if (self)
                self->handleLink(link);
        });
    }
    m_auth->startRecovery();
}

QCoro::Task<void> BackendClient::handleLink(QUrl link)
{
    co_await m_auth->handleLink(std::move(link));
}

QCoro::Task<HttpRequest> BackendClient::authorize(HttpRequest request)
{
    const std::optional<QString> token = co_await m_auth->accessTokenForRequest();
    const QByteArray key = m_config.publishableKey().toUtf8();
    request.setDefaultHeader("apikey", key);
    // Without a session token the publishable key doubles as the bearer token.
    request.setDefaultHeader("Authorization", "Bearer " + (token ? token->toUtf8() : key));
    request.setDefaultHeader("X-Client-Info", m_config.clientInfo().toUtf8());
    co_return request;
}

} // namespace kavri::backend
