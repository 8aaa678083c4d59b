/*
 * Signs and verifies JSON web tokens with HMAC-SHA256. signJwt and verifyJwt both compute the
 * signature over the encoded "header.payload" text, and verifyJwt reads no claim before that
 * signature has matched. Nothing is kept between calls; a failed check returns ok false with a
 * message in error and no claims.
 */
#include "jwt.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace kavri::devbackend {

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Gathers the differing bits of every byte instead of stopping at the first mismatch, so the time
// taken does not show how much of a guess was right. A different length returns at once.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

static QByteArray hmac(const QByteArray &data, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
}

QByteArray signJwt(const QJsonObject &claims, const QByteArray &secret)
{
    const QByteArray header = base64Url(QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})"));
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray input = header + '.' + payload;
    return input + '.' + base64Url(hmac(input, secret));
}

JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSecs, int skewSecs)
{
    JwtCheck r;
    const auto parts = token.split('.');
    if (parts.size() != 3) {
        r.error = QStringLiteral("Expected 3 parts in JWT; got %1").arg(parts.size());
        return r;
    }
    // Strict decoding: a character outside the URL alphabet makes the token fail instead of being
    // skipped.
    const auto decodeOpts = QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors;
    const auto headerBytes = QByteArray::fromBase64Encoding(parts[0], decodeOpts);
    const auto payloadBytes = QByteArray::fromBase64Encoding(parts[1], decodeOpts);
    const auto sigBytes = QByteArray::fromBase64Encoding(parts[2], decodeOpts);
    if (!headerBytes || !payloadBytes || !sigBytes) {
        r.error = QStringLiteral("JWT cryptographic operation failed");
        return r;
    }
    const auto header = QJsonDocument::fromJson(*headerBytes).object();
    // The algorithm is fixed here, not taken from the token, so one that names "none" is refused.
    if (header.value(u"alg").toString() != u"HS256") {
        r.error = QStringLiteral("JWT cryptographic operation failed");
        return r;
    }
    if (!constantTimeEquals(hmac(parts[0] + '.' + parts[1], secret), *sigBytes)) {
        r.error = QStringLiteral("JWT cryptographic operation failed");
        return r;
    }
    const auto doc = QJsonDocument::fromJson(*payloadBytes);
    if (!doc.isObject()) {
        r.error = QStringLiteral("JWT claims are not an object");
        return r;
    }
    const auto claims = doc.object();
    const qint64 now = nowSecs >= 0 ? nowSecs : QDateTime::currentSecsSinceEpoch();
    // With the default skew of 30, exp 1000 is accepted at 1029 and refused at 1030. A token
    // without exp passes; one whose exp is not a number counts as expired.
    if (claims.contains(u"exp")) {
        if (!claims.value(u"exp").isDouble() || qint64(claims.value(u"exp").toDouble()) + skewSecs <= now) {
            r.error = QStringLiteral("JWT expired");
            return r;
        }
    }
    // The skew works the other way here: nbf 1000 is refused at 969 and accepted from 970.
    if (claims.contains(u"nbf") && qint64(claims.value(u"nbf").toDouble()) - skewSecs > now) {
        r.error = QStringLiteral("JWT not yet valid");
        return r;
    }
    if (claims.contains(u"iat") && qint64(claims.value(u"iat").toDouble()) - skewSecs > now) {
        r.error = QStringLiteral("JWT issued at future");
        return r;
    }
    r.ok = true;
    r.claims = claims;
    return r;
}

} // namespace kavri::devbackend
