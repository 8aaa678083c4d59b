/*
 * Talks to the auth service over HTTP, holds the signed-in session, renews it before it expires
 * and keeps the secure store in step. Session changes go through setCurrent or signOutLocally,
 * which update m_session and then publish an event; the client's own listener reacts by queueing a
 * storage write or removal and setting the renewal timer. Timer, recovery and outgoing requests
 * share renewCurrent, so they never send the same refresh token in parallel. At start-up
 * restoreSession has to finish before startRecovery, which acts on what was restored. Browser
 * sign-in spans two calls, linked by a code verifier kept in storage.
 */
#include "core/backend/auth_client.h"

#include "core/backend/link_handler.h"
#include "core/backend/pkce.h"
#include "core/logging.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>

#include <algorithm>
#include <climits>

namespace kavri::backend {

namespace {
// g++ 12 cannot build brace-initialised JSON inside coroutine bodies, so the bodies are made here.
Json passwordBody(const QString &email, const QString &password)
{
    return Json{{"email", email}, {"password", password}};
}

// Extra user data that is not a JSON object, null included, goes out as an empty object, so the
// field always has the same shape.
Json signUpBody(const QString &email, const QString &password, const Json &data)
{
    return Json{{"email", email}, {"password", password}, {"data", data.is_object() ? data : Json::object()}};
}

Json otpBody(const QString &phone)
{
    return Json{{"phone", phone}, {"channel", "sms"}, {"create_user", true}, {"data", Json::object()}};
}

Json verifyBody(const QString &phone, const QString &token)
{
    return Json{{"type", "sms"}, {"phone", phone}, {"token", token}};
}

Json emailBody(const QString &email)
{
    return Json{{"email", email}};
}

Json refreshBody(const QString &refreshToken)
{
    return Json{{"refresh_token", refreshToken}};
}

Json pkceBody(const QString &code, const QString &verifier)
{
    return Json{{"auth_code", code}, {"code_verifier", verifier}};
}

// The /token endpoint serves password sign-in, renewal and the PKCE exchange; this query parameter
// is what tells them apart.
QUrlQuery grant(const char *type)
{
    QUrlQuery query;
    query.addQueryItem(QString::fromLatin1("grant_type"), QString::fromLatin1(type));
    return query;
}

// Limits a sign-out to the session whose token is sent, so the user's sessions on other devices
// stay signed in.
QUrlQuery localScope()
{
    QUrlQuery query;
    query.addQueryItem(QString::fromLatin1("scope"), QString::fromLatin1("local"));
    return query;
}

AuthException sessionMissing()
{
    return AuthException(QString::fromLatin1("Auth session missing!"), std::nullopt,
                         QString::fromLatin1("session_missing"));
}

AuthException noSessionInAnswer(int status)
{
    return AuthException(QString::fromLatin1("The auth service answered without a session"), status);
}

// Whether the service refused a renewal (the refresh token is no good) as opposed to not answering, or
// something in between (a proxy, a captive portal, a rate limit) answering in its place.
enum class RenewalFailure { refused, unreachable };

// An exception_ptr can only be inspected by rethrowing it. Whatever is not an AuthException counts
// as unreachable, so a network failure leads to a retry and not to a sign-out.
RenewalFailure classify(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthException &e) {
        return e.isRefusal() ? RenewalFailure::refused : RenewalFailure::unreachable;
    } catch (...) {
        return RenewalFailure::unreachable;
    }
}

// Percent-encodes everything but the unreserved characters, as form encoding in browsers does.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

AuthClient::AuthClient(BackendConfig config, Transport &transport, SessionStorage &storage,
                       AuthOptions options, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_transport(transport)
    , m_storage(storage)
    , m_options(std::move(options))
{
    // The timer fires once per start: scheduleRenewal or scheduleRetry has to arm it again after
    // each attempt.
    m_renewTimer.setSingleShot(true);
    m_renewTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_renewTimer, &QTimer::timeout, this, [this] { renewIfDue(); });
    // The client's own listener comes first: storage and renewal follow every change.
    m_ownListener = m_events.listen([this](const AuthEvent &event) { onOwnEvent(event); });
}

AuthClient::~AuthClient() = default;

// Seconds since the epoch, from the clock in the options when one is set. Expiry checks and newly
// received sessions both use it, so they agree on the time.
qint64 AuthClient::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentSecsSinceEpoch();
}

std::optional<AuthUser> AuthClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user();
}

Subscription AuthClient::onAuthStateChange(EventStream<AuthEvent>::Listener listener)
{
    return m_events.listen(std::move(listener));
}

// Carries failures of sign-in links, which have no caller to throw to. The request methods throw
// to whoever awaits them instead.
Subscription AuthClient::onAuthError(EventStream<AuthException>::Listener listener)
{
    return m_errors.listen(std::move(listener));
}

// ---- requests -------------------------------------------------------------------------------

HttpRequest AuthClient::buildRequest(const QByteArray &method, const QString &path,
                                     const QUrlQuery &query, const Json &body,
                                     const QString &bearer) const
{
    HttpRequest request;
    request.method = method;
    QUrl url = m_config.authUrl();
    // The endpoint path is appended to the path of the configured URL, not put in its place: with
    // a base path of /auth/v1, "/token" becomes /auth/v1/token.
    url.setPath(url.path() + path);
    if (!query.isEmpty())
        url.setQuery(query);
    request.url = url;
    // Without a user token the publishable key doubles as the bearer, which is how sign-in and
    // renewal requests go out.
    const QString token = bearer.isEmpty() ? m_config.publishableKey() : bearer;
    request.setHeader("apikey", m_config.publishableKey().toUtf8());
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("X-Client-Info", m_config.clientInfo().toUtf8());
    request.setHeader("X-Supabase-Api-Version", "2024-01-01");
    // Also on a POST without body (sign-out), which would otherwise go out as form data.
    request.setHeader("Content-Type", "application/json;charset=UTF-8");
    if (!body.is_null())
        request.body = dumpJson(body);
    return request;
}

// The parameters are taken by value because the coroutine outlives the call expression: references
// to a caller's temporaries could dangle once it suspends.
QCoro::Task<Json> AuthClient::send(QByteArray method, QString path, QUrlQuery query, Json body,
                                   QString bearer)
{
    const HttpResponse response
        = co_await m_transport.send(buildRequest(method, path, query, body, bearer));
    if (response.status < 200 || response.status >= 300)
        throw AuthException::fromResponse(response);
    Json answer;
    try {
        answer = parseJson(response.body);
    } catch (const JsonFormatError &) {
        throw AuthException(QString::fromLatin1("The auth service sent an unreadable answer"),
                            response.status);
    }
    co_return answer;
}

// Publishes signedIn when the answer holds a session. Otherwise, as after a sign-up that still
// needs confirming, the outcome carries just the user and the current session stays as it was.
AuthOutcome AuthClient::acceptSignIn(const Json &answer)
{
    AuthOutcome outcome;
    outcome.session = AuthSession::fromResponse(answer, now());
    if (outcome.session) {
        outcome.user = outcome.session->user();
    } else if (answer.is_object()) {
        // Without a session the service answers with the user itself, or wraps it in "user".
        const auto wrapped = answer.find("user");
        outcome.user = AuthUser::fromJson(wrapped != answer.end() ? *wrapped : answer);
    }
    if (outcome.session)
        setCurrent(outcome.session, AuthChangeEvent::signedIn);
    return outcome;
}

// ---- session state --------------------------------------------------------------------------

void AuthClient::setCurrent(std::optional<AuthSession> session, AuthChangeEvent event)
{
    // The member is set before the event goes out, so a listener that asks for currentUser() sees
    // the new state.
    m_session = std::move(session);
    m_events.publish(AuthEvent{event, m_session});
}

void AuthClient::signOutLocally()
{
    m_session.reset();
    m_events.publish(AuthEvent{AuthChangeEvent::signedOut, std::nullopt});
}

// A session of any event is saved, clears the count of failed renewals and sets the timer. An
// initialSession event without a session matches neither branch: the store is left alone until
// recovery decides.
void AuthClient::onOwnEvent(const AuthEvent &event)
{
    if (event.session) {
        enqueueStorage({m_config.sessionStorageKey(), QString::fromUtf8(dumpJson(event.session->toJson()))});
        m_failedRenewals = 0;
        scheduleRenewal();
    } else if (event.event == AuthChangeEvent::signedOut) {
        enqueueStorage({m_config.sessionStorageKey(), std::nullopt});
        m_renewTimer.stop();
    }
}

QCoro::Task<void> AuthClient::restoreSession()
{
    std::optional<QString> stored;
    bool readable = true;
    try {
        stored = co_await m_storage.read(m_config.sessionStorageKey());
    } catch (...) {
        // A failed read leaves `stored` empty, so m_restoredIncomplete is not set and recovery
        // does not erase a session that was merely unreadable this time.
        readable = false;
    }
    if (!readable)
        qCWarning(lcBackend) << "the stored session could not be read";

    std::optional<AuthSession> session;
    if (stored) {
        try {
            session = AuthSession::fromStored(parseJson(stored->toUtf8()));
        } catch (const JsonFormatError &) {
            qCInfo(lcBackend) << "the stored session is not JSON";
        }
        // Stored data that is no usable session is signed out by the recovery.
        m_restoredIncomplete = !session;
    }
    // Published with or without a session, so listeners learn in both cases that restoring is
    // over.
    setCurrent(std::move(session), AuthChangeEvent::initialSession);
}

void AuthClient::startRecovery()
{
    // The task is not awaited: a QCoro task starts running when it is called and carries on by
    // itself.
    recover();
}

QCoro::Task<void> AuthClient::recover()
{
    // The flag is cleared as it is read, so the sign-out that removes unusable stored data happens
    // once, and a later recovery goes on to the renewal check.
    if (std::exchange(m_restoredIncomplete, false)) {
        signOutLocally();
        co_return;
    }
    co_await renewIfDue();
}

// ---- renewal --------------------------------------------------------------------------------

void AuthClient::scheduleRenewal()
{
    if (!m_session) {
        m_renewTimer.stop();
        return;
    }
    const qint64 dueInSecs = m_session->renewalDueAt(m_options.expiryMarginSecs) - now();
    // An overdue renewal gives 0 and fires on the next pass of the event loop; one due in 3540 s
    // gives 3540000 ms. INT_MAX ms is about 24.8 days: a longer wait is cut to that, and
    // renewIfDue then finds nothing due and sets the timer again.
    const qint64 delayMs = std::clamp<qint64>(dueInSecs * 1000, 0, INT_MAX);
    m_renewTimer.start(static_cast<int>(delayMs));
}

bool AuthClient::renewalDue() const
{
    return m_session && now() >= m_session->renewalDueAt(m_options.expiryMarginSecs);
}

void AuthClient::scheduleRetry()
{
    // The wait doubles with each failure in a row: a retryDelay of 1000 ms gives 1000, 2000, 4000
    // and so on up to maxRetryDelay. The limit of 16 doublings keeps the shift in range however
    // long the service stays away.
    const int doublings = std::min(m_failedRenewals, 16);
    ++m_failedRenewals;
    const std::chrono::milliseconds delay(std::min<qint64>(m_options.retryDelay.count() << doublings,
                                                            m_options.maxRetryDelay.count()));
    m_renewTimer.start(delay);
}

QCoro::Task<void> AuthClient::renewIfDue()
{
    if (!m_session)
        co_return;
    if (!renewalDue()) {
        scheduleRenewal();
        co_return;
    }
    // A session that is due but has no refresh token cannot be renewed, so it ends here.
    if (m_session->refreshToken().isEmpty()) {
        signOutLocally();
        co_return;
    }
    try {
        co_await renewCurrent();
    } catch (...) {
        // Already handled by the renewal rules; nobody waits for this one.
        qCDebug(lcBackend) << "renewal failed:" << currentFailureText();
    }
}

QCoro::Task<AuthSession> AuthClient::renewCurrent()
{
    // One renewal at a time: later callers wait for the one under way and share its result.
    if (m_renewal && !m_renewal->done) {
        // The local copy keeps the result alive: the caller that started the renewal resets
        // m_renewal before the waiters resume.
        const std::shared_ptr<Renewal> renewal = m_renewal;
        // The signal does not say which renewal settled, so the flag is checked again after each
        // wake-up.
        while (!renewal->done)
            co_await qCoro(this, &AuthClient::renewalSettled);
        if (renewal->error)
            std::rethrow_exception(renewal->error);
        co_return *renewal->session;
    }
    if (!m_session || m_session->refreshToken().isEmpty())
        throw sessionMissing();

    const auto renewal = std::make_shared<Renewal>();
    m_renewal = renewal;
    // Copied because m_session may be replaced or cleared while the request is under way; the
    // comparison further down needs the token that was actually sent.
    const QString refreshToken = m_session->refreshToken();
    try {
        const Json answer = co_await send("POST", QString::fromLatin1("/token"), grant("refresh_token"),
                                          refreshBody(refreshToken), QString());
        renewal->session = AuthSession::fromResponse(answer, now());
        if (!renewal->session)
            throw noSessionInAnswer(200);
    } catch (...) {
        renewal->error = std::current_exception();
    }
    // Marked done and released before any event is published, so a listener that asks for a
    // renewal starts a new one and does not wait for this one.
    renewal->done = true;
    if (m_renewal == renewal)
        m_renewal.reset();

    // A sign-out or another account's session may have taken over meanwhile; the result is then
    // of no use, and its failure no reason to sign anybody out.
    const bool stillCurrent = m_session && m_session->refreshToken() == refreshToken;
    if (!renewal->error) {
        if (stillCurrent)
            setCurrent(renewal->session, AuthChangeEvent::tokenRefreshed);
    } else if (stillCurrent) {
        if (classify(renewal->error) == RenewalFailure::refused) {
            qCInfo(lcBackend) << "the auth service refused the session's renewal; signing out";
            signOutLocally();
        } else {
            qCInfo(lcBackend) << "the auth service could not be reached for a renewal; trying again later";
            scheduleRetry();
        }
    }
    // Comes after the session and timer are updated, so resumed waiters find the new state. A
    // result that is no longer current is still returned to them, though not adopted.
    Q_EMIT renewalSettled();
    if (renewal->error)
        std::rethrow_exception(renewal->error);
    co_return *renewal->session;
}

// Gives no token when nobody is signed in. A renewal that is due is awaited first; a session
// without a refresh token sends its current token as it is.
QCoro::Task<std::optional<QString>> AuthClient::accessTokenForRequest()
{
    if (!m_session)
        co_return std::nullopt;
    if (renewalDue() && !m_session->refreshToken().isEmpty()) {
        try {
            co_await renewCurrent();
        } catch (...) {
            // Refused: signed out now, the request goes as anonymous. Unreachable: the current
            // token goes, and the request meets whatever the service says about it.
        }
    }
    // Checked again because a refused renewal, or a sign-out during the wait, clears m_session.
    if (!m_session)
        co_return std::nullopt;
    co_return m_session->accessToken();
}

// Renews even if the session is not due yet, joins a renewal already under way, and throws when
// there is no session or no refresh token.
QCoro::Task<AuthSession> AuthClient::refreshSession()
{
    co_return co_await renewCurrent();
}

QCoro::Task<std::optional<AuthSession>> AuthClient::setSession(QString refreshToken)
{
    if (refreshToken.isEmpty())
        throw AuthException(QString::fromLatin1("Refresh token cannot be empty"));
    const Json answer = co_await send("POST", QString::fromLatin1("/token"), grant("refresh_token"),
                                      refreshBody(refreshToken), QString());
    // An answer without a session gives an empty result, not an exception, and the current session
    // stays in place, as it does when the request fails.
    std::optional<AuthSession> session = AuthSession::fromResponse(answer, now());
    if (!session)
        co_return std::nullopt;
    setCurrent(session, AuthChangeEvent::signedIn);
    co_return session;
}

// ---- sign-in and sign-out -------------------------------------------------------------------

QCoro::Task<AuthOutcome> AuthClient::signUp(QString email, QString password, Json data)
{
    const Json answer = co_await send("POST", QString::fromLatin1("/signup"), QUrlQuery(),
                                      signUpBody(email, password, data), QString());
    co_return acceptSignIn(answer);
}

QCoro::Task<AuthOutcome> AuthClient::signInWithPassword(QString email, QString password)
{
    const Json answer = co_await send("POST", QString::fromLatin1("/token"), grant("password"),
                                      passwordBody(email, password), QString());
    co_return acceptSignIn(answer);
}

// Starts the phone sign-in and changes no session: that happens in verifyOtp, once the user enters
// the code.
QCoro::Task<void> AuthClient::signInWithOtp(QString phone)
{
    co_await send("POST", QString::fromLatin1("/otp"), QUrlQuery(), otpBody(phone), QString());
}

QCoro::Task<AuthOutcome> AuthClient::verifyOtp(QString phone, QString token)
{
    const Json answer = co_await send("POST", QString::fromLatin1("/verify"), QUrlQuery(),
                                      verifyBody(phone, token), QString());
    co_return acceptSignIn(answer);
}

QCoro::Task<void> AuthClient::resetPasswordForEmail(QString email)
{
    co_await send("POST", QString::fromLatin1("/recover"), QUrlQuery(), emailBody(email), QString());
}

QCoro::Task<void> AuthClient::signOut()
{
    // Taken first because signOutLocally clears the session, and the service needs this token to
    // know which session to end.
    const QString accessToken = m_session ? m_session->accessToken() : QString();
    signOutLocally();
    // The stored session is gone before the service hears of the sign-out.
    while (m_drainingStorage)
        co_await qCoro(this, &AuthClient::storageDrained);
    if (accessToken.isEmpty())
        co_return;
    try {
        co_await send("POST", QString::fromLatin1("/logout"), localScope(), Json(), accessToken);
    } catch (const AuthException &e) {
        // The service no longer knows the session: it is gone there too.
        const int status = e.status().value_or(0);
        // A failure without a status counts as 0 and is rethrown. The local sign-out stands even
        // then.
        if (status != 401 && status != 403 && status != 404)
            throw;
    }
}

// ---- sign-in through the browser ------------------------------------------------------------

QCoro::Task<QUrl> AuthClient::getOAuthSignInUrl(QString provider, QString redirectTo)
{
    const QString verifier = pkce::generateVerifier();
    // Stored before the URL is handed out, so the verifier is there when the browser returns.
    // There is one key for it: a second call overwrites the first verifier, and a code from the
    // first URL no longer matches.
    co_await m_storage.write(m_config.codeVerifierStorageKey(), verifier);

    QUrl url = m_config.authUrl();
    url.setPath(url.path() + QString::fromLatin1("/authorize"));
    const QString query = QString::fromLatin1("provider=") + encoded(provider)
                          + QString::fromLatin1("&redirect_to=") + encoded(redirectTo)
                          + QString::fromLatin1("&flow_type=pkce&code_challenge=")
                          + encoded(pkce::challengeFor(verifier))
                          + QString::fromLatin1("&code_challenge_method=") + pkce::challengeMethod();
    url.setQuery(query, QUrl::StrictMode);
    co_return url;
}

QCoro::Task<QUrl> AuthClient::getGoogleSignInUrl()
{
    co_return co_await getOAuthSignInUrl(QString::fromLatin1("google"), BackendConfig::loginCallback());
}

QCoro::Task<AuthSession> AuthClient::exchangeCodeForSession(QString authCode)
{
    const QString verifierKey = m_config.codeVerifierStorageKey();
    const std::optional<QString> verifier = co_await m_storage.read(verifierKey);
    // Checked before the request, so a code is not sent without its verifier.
    if (!verifier || verifier->isEmpty())
        throw AuthException(QString::fromLatin1("PKCE code verifier not found in storage"), std::nullopt,
                            QString::fromLatin1("pkce_verifier_missing"));

    Json answer;
    // Held back and rethrown later, because C++ does not allow co_await inside a catch handler and
    // the verifier has to be removed first.
    std::exception_ptr failure;
    try {
        answer = co_await send("POST", QString::fromLatin1("/token"), grant("pkce"),
                               pkceBody(authCode, *verifier), QString());
    } catch (...) {
        failure = std::current_exception();
    }
    // A code can be exchanged once, so the verifier is of no further use either way.
    try {
        co_await m_storage.remove(verifierKey);
    } catch (...) {
        qCWarning(lcBackend) << "the code verifier could not be removed";
    }
    if (failure)
        std::rethrow_exception(failure);

    std::optional<AuthSession> session = AuthSession::fromResponse(answer, now());
    if (!session)
        throw noSessionInAnswer(200);
    setCurrent(session, AuthChangeEvent::signedIn);
    co_return *session;
}

// Failures of the exchange do not reach the caller: they are published to the onAuthError
// listeners. A successful link shows up as a signedIn event.
QCoro::Task<void> AuthClient::handleLink(QUrl link)
{
    const ReturningLink returning = classifyLink(link);
    if (returning.kind == ReturningLink::Kind::ignored)
        co_return;
    if (returning.kind == ReturningLink::Kind::authError) {
        m_errors.publish(AuthException(returning.errorDescription, std::nullopt, returning.errorCode));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await exchangeCodeForSession(returning.code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportLinkFailure(failure);
}

void AuthClient::reportLinkFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException &e) {
        // Passed on unchanged to keep its status and code; other exceptions are reduced to their
        // message.
        m_errors.publish(e);
    } catch (const std::exception &e) {
        m_errors.publish(AuthException(QString::fromUtf8(e.what())));
    } catch (...) {
        m_errors.publish(AuthException(QString::fromLatin1("Sign-in could not be completed")));
    }
}

// ---- storage --------------------------------------------------------------------------------

void AuthClient::enqueueStorage(StorageOp op)
{
    // Writes and removals reach the store in the order of the events.
    m_storageOps.push_back(std::move(op));
    // A drain already running picks up the new entry in its loop. A second one alongside it could
    // let a removal overtake an earlier write.
    if (!m_drainingStorage)
        drainStorage();
}

QCoro::Task<void> AuthClient::drainStorage()
{
    m_drainingStorage = true;
    while (!m_storageOps.empty()) {
        // Copied and taken off the queue before the wait, since further entries may be added while
        // the store is working.
        const StorageOp op = m_storageOps.front();
        m_storageOps.pop_front();
        try {
            if (op.value)
                co_await m_storage.write(op.key, *op.value);
            else
                co_await m_storage.remove(op.key);
        } catch (...) {
            // A failed entry is dropped, not retried, so it does not hold up those behind it.
            qCWarning(lcBackend) << "the secure store could not be updated";
        }
    }
    // Cleared before the signal, because signOut checks this flag when it wakes and would
    // otherwise go on waiting.
    m_drainingStorage = false;
    Q_EMIT storageDrained();
}

} // namespace kavri::backend
