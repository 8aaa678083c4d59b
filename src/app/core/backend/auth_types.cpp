/*
 * Converts the auth service's JSON into user and session values and back, and works out when a
 * token should be renewed. Both session readers reject unusable input by returning none, and both
 * need a valid user inside. A session from a service answer remembers its arrival time, while one
 * read back from storage has none; renewalDueAt treats the two differently because of that.
 */
#include "core/backend/auth_types.h"

#include <algorithm>

namespace kavri::backend {

namespace {
// A missing key and a value of another type, such as null, both give a null QString, so callers
// need no type check.
QString optionalText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return QString();
    return it->get<QString>();
}

// Falls back to an empty object, so metadata is an object even when the service sends null.
Json objectOrEmpty(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}
} // namespace

std::optional<AuthUser> AuthUser::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto id = json.find("id");
    if (id == json.end() || !id->is_string() || id->get_ref<const std::string &>().empty())
        return std::nullopt;
    AuthUser user;
    user.m_json = json;
    user.m_id = id->get<QString>();
    user.m_email = optionalText(json, "email");
    user.m_phone = optionalText(json, "phone");
    user.m_userMetadata = objectOrEmpty(json, "user_metadata");
    user.m_appMetadata = objectOrEmpty(json, "app_metadata");
    return user;
}

std::optional<AuthSession> AuthSession::fromResponse(const Json &json, qint64 nowSecs)
{
    if (!json.is_object())
        return std::nullopt;
    const auto access = json.find("access_token");
    const auto refresh = json.find("refresh_token");
    const auto expiresIn = json.find("expires_in");
    if (access == json.end() || !access->is_string() || refresh == json.end() || !refresh->is_string()
        || expiresIn == json.end() || !expiresIn->is_number())
        return std::nullopt;
    const auto userJson = json.find("user");
    if (userJson == json.end())
        return std::nullopt;
    auto user = AuthUser::fromJson(*userJson);
    if (!user)
        return std::nullopt;

    AuthSession session;
    session.m_accessToken = access->get<QString>();
    session.m_refreshToken = refresh->get<QString>();
    session.m_tokenType = optionalText(json, "token_type");
    if (session.m_tokenType.isEmpty())
        session.m_tokenType = QString::fromLatin1("bearer");
    session.m_expiresIn = expiresIn->get<int>();
    const auto expiresAt = json.find("expires_at");
    // The service's own expires_at wins. Without it, an answer received at 1000 with expires_in
    // 3600 expires at 4600.
    session.m_expiresAt = expiresAt != json.end() && expiresAt->is_number()
                              ? expiresAt->get<qint64>()
                              : nowSecs + session.m_expiresIn;
    session.m_receivedAt = nowSecs;
    session.m_user = std::move(*user);
    if (session.m_accessToken.isEmpty())
        return std::nullopt;
    return session;
}

std::optional<AuthSession> AuthSession::fromStored(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const QString access = optionalText(json, "access_token");
    // Required here, unlike in fromResponse: the arrival time is not stored, so expiry could not
    // be computed from expires_in.
    const auto expiresAt = json.find("expires_at");
    const auto userJson = json.find("user");
    if (access.isEmpty() || expiresAt == json.end() || !expiresAt->is_number() || userJson == json.end())
        return std::nullopt;
    auto user = AuthUser::fromJson(*userJson);
    if (!user)
        return std::nullopt;

    AuthSession session;
    session.m_accessToken = access;
    session.m_refreshToken = optionalText(json, "refresh_token");
    session.m_tokenType = optionalText(json, "token_type");
    if (session.m_tokenType.isEmpty())
        session.m_tokenType = QString::fromLatin1("bearer");
    const auto expiresIn = json.find("expires_in");
    // 0 marks an unknown lifetime, which renewalDueAt handles separately.
    session.m_expiresIn = expiresIn != json.end() && expiresIn->is_number() ? expiresIn->get<int>() : 0;
    session.m_expiresAt = expiresAt->get<qint64>();
    session.m_user = std::move(*user);
    return session;
}

// With a margin of 90, a token received at 1000 that expires at 4600 is due at 4510. One that
// lives 60 seconds and expires at 1060 is due at 1030, as half its lifetime is shorter than the
// margin.
qint64 AuthSession::renewalDueAt(qint64 marginSecs) const
{
    qint64 lifetime = m_expiresIn;
    if (lifetime <= 0 && m_receivedAt != 0)
        lifetime = m_expiresAt - m_receivedAt;
    if (lifetime <= 0 && m_receivedAt == 0)
        return m_expiresAt - marginSecs; // restored without a lifetime: nothing to measure it by
    // At least a second, so a token that arrives already expired is not renewed in a tight loop.
    const qint64 half = std::max<qint64>(lifetime / 2, 1);
    const qint64 due = m_expiresAt - std::min(marginSecs, half);
    // The floor matters when the device clock runs ahead: received at 8200 with expires_at 4600
    // and a lifetime of 3600, the token is due at 10000 rather than at once. A restored session
    // has no arrival time and so no floor.
    return m_receivedAt != 0 ? std::max(due, m_receivedAt + half) : due;
}

Json AuthSession::toJson() const
{
    // These keys must match what fromStored reads. The arrival time is left out, which is why a
    // restored session has 0 there.
    return Json{{"access_token", m_accessToken},
                {"token_type", m_tokenType},
                {"expires_in", m_expiresIn},
                {"expires_at", m_expiresAt},
                {"refresh_token", m_refreshToken},
                {"user", m_user.toJson()}};
}

QString toString(AuthChangeEvent event)
{
    switch (event) {
    case AuthChangeEvent::initialSession: return QString::fromLatin1("initialSession");
    case AuthChangeEvent::signedIn: return QString::fromLatin1("signedIn");
    case AuthChangeEvent::signedOut: return QString::fromLatin1("signedOut");
    case AuthChangeEvent::tokenRefreshed: return QString::fromLatin1("tokenRefreshed");
    case AuthChangeEvent::userUpdated: return QString::fromLatin1("userUpdated");
    case AuthChangeEvent::passwordRecovery: return QString::fromLatin1("passwordRecovery");
    }
    // Reached only for a value outside the enumerators; gives a null QString.
    return QString();
}

} // namespace kavri::backend
