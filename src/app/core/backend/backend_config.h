#pragma once

#include <QString>
#include <QUrl>

namespace kavri::backend {

// Where the backend lives and how the client introduces itself. Fixed when the program is built
// (fromBuild()); tests construct it with their own values.
class BackendConfig
{
public:
    BackendConfig(QUrl baseUrl, QString publishableKey,
                  QString clientInfo = QString::fromLatin1("kavri-desktop/1.0.0"));

    // KAVRI_BACKEND_URL and KAVRI_PUBLISHABLE_KEY of the build.
    static BackendConfig fromBuild();

    const QUrl &baseUrl() const { return m_baseUrl; }
    const QString &publishableKey() const { return m_publishableKey; }
    // Value of the "X-Client-Info" header.
    const QString &clientInfo() const { return m_clientInfo; }

    QUrl restUrl() const;     // base + "/rest/v1" (schema "public", PostgREST's default)
    QUrl authUrl() const;     // base + "/auth/v1"
    QUrl storageUrl() const;  // base + "/storage/v1"
    // base + "/realtime/v1" with the scheme http(s) turned into ws(s).
    QUrl realtimeUrl() const;
    // The socket address the realtime connection opens: realtimeUrl + "/websocket", with the key
    // as parameter "apikey" and the protocol version.
    QUrl realtimeSocketUrl() const;

    // Secure-store key of the session: "sb-" + first label of the host + "-auth-token".
    QString sessionStorageKey() const;
    // Secure-store key of the PKCE code verifier while a browser sign-in is under way.
    QString codeVerifierStorageKey() const;

    // Where the browser returns after a sign-in with an outside provider.
    static QString loginCallback() { return QString::fromLatin1("kavriapp://login-callback"); }

private:
    QUrl serviceUrl(const char *path) const;

    QUrl m_baseUrl;
    QString m_publishableKey;
    QString m_clientInfo;
};

} // namespace kavri::backend
