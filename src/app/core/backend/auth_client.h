#pragma once

#include "core/backend/auth_events.h"
#include "core/backend/auth_exception.h"
#include "core/backend/auth_types.h"
#include "core/backend/backend_config.h"
#include "core/backend/json.h"
#include "core/backend/session_storage.h"
#include "core/backend/transport.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace kavri::backend {

// Seconds since the epoch.
using Clock = std::function<qint64()>;

struct AuthOptions
{
    // A token that expires within this many seconds is renewed (ahead of expiry and before requests);
    // within half its lifetime when that is shorter.
    qint64 expiryMarginSecs = 90;
    // After a renewal failed because the service could not be reached, the next try waits this long,
    // doubling with every further failure up to maxRetryDelay.
    std::chrono::milliseconds retryDelay{5000};
    std::chrono::milliseconds maxRetryDelay{std::chrono::minutes(5)};
    // Defaults to the system clock.
    Clock clock;
};

// The client of the auth service: holds the current session, renews it, stores it in the secure
// store and announces every change on its event stream. Everything runs on the UI thread.
//
// Failures: AuthException for answers of the service and the client's own refusals; TransportError
// when the service could not be reached.
class AuthClient : public QObject
{
    Q_OBJECT
public:
    AuthClient(BackendConfig config, Transport &transport, SessionStorage &storage,
               AuthOptions options = {}, QObject *parent = nullptr);
    ~AuthClient() override;

    // Start-up, first step: makes the stored session current without any network call and emits
    // the initial-session event (without a session when none is stored or it cannot be read).
    QCoro::Task<void> restoreSession();
    // Start-up, last step, not awaited: an incomplete stored session is signed out; an expired one
    // is renewed, or signed out when it has no refresh token.
    void startRecovery();

    std::optional<AuthSession> currentSession() const { return m_session; }
    std::optional<AuthUser> currentUser() const;

    // Auth state changes; a new listener first receives the latest event, if any.
    [[nodiscard]] Subscription onAuthStateChange(EventStream<AuthEvent>::Listener listener);
    const std::optional<AuthEvent> &latestEvent() const { return m_events.latest(); }
    // Failed sign-ins that arrive by a returning link.
    [[nodiscard]] Subscription onAuthError(EventStream<AuthException>::Listener listener);

    // E-mail sign-up with user metadata. The answer may hold a user without a session while the
    // address awaits confirmation; a session becomes current (signed in).
    QCoro::Task<AuthOutcome> signUp(QString email, QString password, Json data = Json::object());
    QCoro::Task<AuthOutcome> signInWithPassword(QString email, QString password);
    // Sends a one-time code by SMS; the service may create a user for a new number.
    QCoro::Task<void> signInWithOtp(QString phone);
    // Checks an SMS code; a session in the answer becomes current (signed in).
    QCoro::Task<AuthOutcome> verifyOtp(QString phone, QString token);
    // Mails a reset link; the service's default return address applies.
    QCoro::Task<void> resetPasswordForEmail(QString email);

    // The address that starts a sign-in with an outside provider in the browser (PKCE). A fresh
    // code verifier is stored until the returning link has been exchanged.
    QCoro::Task<QUrl> getOAuthSignInUrl(QString provider, QString redirectTo);
    QCoro::Task<QUrl> getGoogleSignInUrl();
    // A link that opened the program: a code is exchanged for a session (signed in), a failed
    // sign-in is reported on the error stream, anything else is ignored. Never throws.
    QCoro::Task<void> handleLink(QUrl link);
    // Exchanges an authorisation code with the stored verifier; the verifier is removed afterwards.
    QCoro::Task<AuthSession> exchangeCodeForSession(QString authCode);

    // Ends this device's session: the stored session is removed and signed-out announced first,
    // then the service is told; a failure of that call fails the method.
    QCoro::Task<void> signOut();
    // Renews the current session now (shares a renewal already under way).
    QCoro::Task<AuthSession> refreshSession();
    // Exchanges a refresh token for a session that becomes current (signed in); none when the
    // answer holds no session. The current session stays when this fails.
    QCoro::Task<std::optional<AuthSession>> setSession(QString refreshToken);

    // The token for a REST or storage request, renewed first when it expires soon; none when nobody
    // is signed in. A renewal that fails leaves the outcome to the rules above (signed out, or the
    // current token kept).
    QCoro::Task<std::optional<QString>> accessTokenForRequest();

Q_SIGNALS:
    // A renewal has finished (either way); wakes requests that waited for it.
    void renewalSettled();
    // Every pending write or removal of the stored session has reached the secure store.
    void storageDrained();

private:
    struct Renewal
    {
        bool done = false;
        std::optional<AuthSession> session;
        std::exception_ptr error;
    };
    struct StorageOp
    {
        QString key;
        std::optional<QString> value; // none: remove
    };

    qint64 now() const;
    QCoro::Task<Json> send(QByteArray method, QString path, QUrlQuery query, Json body,
                           QString bearer);
    HttpRequest buildRequest(const QByteArray &method, const QString &path, const QUrlQuery &query,
                             const Json &body, const QString &bearer) const;
    // Reads a sign-up or sign-in answer; a session in it becomes the current one (signedIn).
    AuthOutcome acceptSignIn(const Json &answer);

    void setCurrent(std::optional<AuthSession> session, AuthChangeEvent event);
    void signOutLocally();
    void onOwnEvent(const AuthEvent &event);

    QCoro::Task<AuthSession> renewCurrent();
    QCoro::Task<void> renewIfDue();
    QCoro::Task<void> recover();
    bool renewalDue() const;
    void scheduleRenewal();
    void scheduleRetry();

    void enqueueStorage(StorageOp op);
    QCoro::Task<void> drainStorage();
    void reportLinkFailure(std::exception_ptr failure);

    BackendConfig m_config;
    Transport &m_transport;
    SessionStorage &m_storage;
    AuthOptions m_options;

    std::optional<AuthSession> m_session;
    bool m_restoredIncomplete = false;
    EventStream<AuthEvent> m_events{true};
    EventStream<AuthException> m_errors{false};
    Subscription m_ownListener;

    std::shared_ptr<Renewal> m_renewal;
    QTimer m_renewTimer;
    int m_failedRenewals = 0;

    std::deque<StorageOp> m_storageOps;
    bool m_drainingStorage = false;
};

} // namespace kavri::backend
