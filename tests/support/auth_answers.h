#pragma once

// Answers of the auth service as tests script them.

#include "core/backend/json.h"

#include <QDateTime>
#include <QString>

namespace kavri::test {

inline qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A user as the auth service describes it (no "email" key when `email` is empty).
inline backend::Json userJson(const QString &id = QStringLiteral("user-1"),
                              const QString &email = QStringLiteral("ana@example.com"))
{
    backend::Json user = {{"id", id}, {"aud", "authenticated"}, {"role", "authenticated"},
                          {"phone", ""}, {"user_metadata", {{"email", email}}}};
    if (!email.isEmpty())
        user["email"] = email;
    return user;
}

// A session as the auth service answers with it.
inline backend::Json sessionAnswer(const QString &access, const QString &refresh,
                                   qint64 expiresAt = nowSecs() + 3600,
                                   const backend::Json &user = userJson())
{
    return {{"access_token", access}, {"token_type", "bearer"}, {"expires_in", 3600},
            {"expires_at", expiresAt},  {"refresh_token", refresh}, {"user", user}};
}

// A session of `userId` valid for an hour, with tokens named after the user.
inline backend::Json sessionAnswerFor(const QString &userId, const QString &email = QStringLiteral("ana@example.com"))
{
    return sessionAnswer(QStringLiteral("access-") + userId, QStringLiteral("refresh-") + userId, nowSecs() + 3600,
                         userJson(userId, email));
}

} // namespace kavri::test
