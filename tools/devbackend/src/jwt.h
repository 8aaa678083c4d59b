#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kavri::devbackend {

// HS256 JSON web tokens, as the auth service issues them and the other services check them.
QByteArray signJwt(const QJsonObject &claims, const QByteArray &secret);

struct JwtCheck {
    bool ok = false;
    QJsonObject claims;
    QString error;  // "JWT expired", "JWT cryptographic operation failed", … (safe to show)
};

// Checks shape, algorithm, signature and exp/nbf/iat with the given clock skew.
// nowSecs < 0 means the current time.
JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSecs = -1,
                   int skewSecs = 30);

QByteArray base64Url(const QByteArray &bytes);
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace kavri::devbackend
