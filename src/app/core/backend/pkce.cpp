/*
 * Makes both halves of a PKCE exchange: a random verifier from the system's generator and the
 * challenge hashed from it.
 */
#include "core/backend/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace kavri::backend::pkce {

QString generateVerifier()
{
    QByteArray bytes(56, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = static_cast<char>(random->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

QString challengeFor(const QString &verifier)
{
    // SHA-256 runs over the 112 hex characters, not the 56 bytes behind them.
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace kavri::backend::pkce
