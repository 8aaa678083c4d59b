#pragma once

#include <QString>

namespace kavri::backend::pkce {

// A fresh code verifier: 56 random bytes as lowercase hex (112 characters).
QString generateVerifier();
// The S256 challenge of a verifier: base64url without padding of its SHA-256.
QString challengeFor(const QString &verifier);
// The method name the auth service expects alongside the challenge.
inline QString challengeMethod() { return QString::fromLatin1("s256"); }

} // namespace kavri::backend::pkce
