#pragma once

#include "core/backend/auth_client.h"
#include "core/backend/backend_config.h"
#include "core/backend/link_handler.h"
#include "core/backend/postgrest_client.h"
#include "core/backend/realtime_auth.h"
#include "core/backend/realtime_client.h"
#include "core/backend/session_storage.h"
#include "core/backend/storage_client.h"
#include "core/backend/transport.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace kavri::engine {
class PluginRegistry;
}

namespace kavri::backend {

// What the client is built on: the network, the secure store and the source of returning links.
struct BackendDependencies
{
    std::shared_ptr<Transport> transport;
    std::shared_ptr<SessionStorage> sessionStorage;
    std::shared_ptr<LinkSource> links; // may be null: no links are watched
    AuthOptions authOptions;
    RealtimeOptions realtimeOptions; // the realtime socket and timers; the program's by default
};

// What the program runs on: the network, the platform's secure credential store and its deep links
// (reached through `registry`, the process-wide one by default).
BackendDependencies programDependencies(kavri::engine::PluginRegistry *registry = nullptr);

// The one client of the backend: auth, REST and remote procedures, storage buckets and the
// realtime connection. Every REST and storage request gets the key and the current access token through
// authorize().
class BackendClient : public QObject, public RequestContext
{
    Q_OBJECT
public:
    BackendClient(BackendConfig config, BackendDependencies dependencies, QObject *parent = nullptr);
    ~BackendClient() override;

    // Creates the process-wide client and starts it (start()). Does nothing when it exists already.
    static QCoro::Task<void> initialize(BackendConfig config, BackendDependencies dependencies);
    static bool isInitialized();
    // The process-wide client; throws std::logic_error before initialize().
    static BackendClient &instance();

    // Restores the stored session (no network call; the initial-session event is out when this
    // completes), starts watching returning links and starts the background recovery.
    QCoro::Task<void> start();

    const BackendConfig &config() const { return m_config; }
    AuthClient &auth() { return *m_auth; }

    std::optional<AuthSession> currentSession() const { return m_auth->currentSession(); }
    std::optional<AuthUser> currentUser() const { return m_auth->currentUser(); }
    [[nodiscard]] Subscription onAuthStateChange(EventStream<AuthEvent>::Listener listener)
    {
        return m_auth->onAuthStateChange(std::move(listener));
    }
    [[nodiscard]] Subscription onAuthError(EventStream<AuthException>::Listener listener)
    {
        return m_auth->onAuthError(std::move(listener));
    }

    // REST: a query on a table, and remote procedures (POST /rpc/<function>).
    QueryBuilder from(const QString &table) const { return m_rest.from(table); }
    QCoro::Task<Json> rpc(QString function, Json params = Json::object()) const
    {
        return m_rest.rpc(function, std::move(params));
    }

    // Storage buckets: storage().from("avatars").
    const StorageClient &storage() const { return m_storage; }

    // A link that opened the program (the browser returning from a sign-in).
    QCoro::Task<void> handleLink(QUrl link);

    // The realtime connection: channels, presence and row streams. Its socket opens with the first
    // subscribed channel; its token follows the session.
    RealtimeClient &realtime() { return *m_realtime; }

    // The realtime token follows the session into `realtime` from now on (this client's own
    // realtime connection by default).
    void setRealtimeAuth(RealtimeAuth *realtime) { m_realtimeToken.attach(realtime); }
    const QString &realtimeAccessToken() const { return m_realtimeToken.token(); }

    // RequestContext
    Transport &transport() override { return *m_transport; }
    QUrl restUrl() const override { return m_config.restUrl(); }
    QUrl storageUrl() const override { return m_config.storageUrl(); }
    QCoro::Task<HttpRequest> authorize(HttpRequest request) override;

private:
    BackendConfig m_config;
    std::shared_ptr<Transport> m_transport;
    std::shared_ptr<SessionStorage> m_sessionStorage;
    std::shared_ptr<LinkSource> m_links;
    std::unique_ptr<AuthClient> m_auth;
    PostgrestClient m_rest;
    StorageClient m_storage;
    std::unique_ptr<RealtimeClient> m_realtime; // outlives the follower that feeds it
    RealtimeTokenFollower m_realtimeToken;
    Subscription m_realtimeListener;
    bool m_started = false;
};

} // namespace kavri::backend
