#pragma once

#include "core/backend/json.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace kavri::backend {

// The signed-in person as the auth service describes them. Immutable.
class AuthUser
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString phone READ phone CONSTANT)
public:
    AuthUser() = default;

    // Needs a text "id"; returns none for anything else.
    static std::optional<AuthUser> fromJson(const Json &json);
    // The user object as it came, so a stored session loses nothing.
    const Json &toJson() const { return m_json; }

    const QString &id() const { return m_id; }
    // Null (isNull()) when the account has no e-mail address, e.g. a phone account.
    const QString &email() const { return m_email; }
    const QString &phone() const { return m_phone; }
    const Json &userMetadata() const { return m_userMetadata; }
    const Json &appMetadata() const { return m_appMetadata; }

private:
    Json m_json;
    QString m_id;
    QString m_email;
    QString m_phone;
    Json m_userMetadata = Json::object();
    Json m_appMetadata = Json::object();
};

// A signed-in session. Immutable; the client swaps the whole value on every change.
class AuthSession
{
public:
    AuthSession() = default;

    // An answer of the auth service is a session only with access_token, refresh_token, expires_in
    // and a user; expires_at is computed from expires_in when the answer lacks it.
    static std::optional<AuthSession> fromResponse(const Json &json, qint64 nowSecs);
    // The stored form (toJson()). The refresh token may be missing; none when anything else is.
    static std::optional<AuthSession> fromStored(const Json &json);
    Json toJson() const;

    const QString &accessToken() const { return m_accessToken; }
    // Empty when the session cannot be renewed.
    const QString &refreshToken() const { return m_refreshToken; }
    const QString &tokenType() const { return m_tokenType; }
    int expiresIn() const { return m_expiresIn; }
    // Seconds since the epoch.
    qint64 expiresAt() const { return m_expiresAt; }
    const AuthUser &user() const { return m_user; }

    // When the access token is due for renewal (seconds since the epoch): `marginSecs` before it expires,
    // or half its lifetime before when that is shorter, and never sooner than half its lifetime after the
    // session arrived. Tokens that live shorter than the margin would otherwise be renewed again and again.
    // The lifetime is expires_in (the server's, whatever the clocks say), else what expires_at leaves.
    qint64 renewalDueAt(qint64 marginSecs) const;

private:
    QString m_accessToken;
    QString m_refreshToken;
    QString m_tokenType;
    int m_expiresIn = 0;
    qint64 m_expiresAt = 0;
    qint64 m_receivedAt = 0; // 0: restored from the store
    AuthUser m_user;
};

// The answer of a password sign-in, a sign-up or a code check. A sign-up can return a user without
// a session while the address awaits confirmation.
struct AuthOutcome
{
    std::optional<AuthSession> session;
    std::optional<AuthUser> user;
};

enum class AuthChangeEvent {
    initialSession,
    signedIn,
    signedOut,
    tokenRefreshed,
    userUpdated,
    passwordRecovery,
};

QString toString(AuthChangeEvent event);

// One change of the auth state, with the session that is current after it (none when signed out).
struct AuthEvent
{
    AuthChangeEvent event = AuthChangeEvent::initialSession;
    std::optional<AuthSession> session;
};

} // namespace kavri::backend

Q_DECLARE_METATYPE(kavri::backend::AuthUser)
