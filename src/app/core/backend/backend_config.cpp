/*
 * Derives every service address and secure-store key from one base URL and the publishable key.
 * The constructor normalises the base path once, and serviceUrl() relies on that when it appends a
 * service path. The realtime addresses build on each other: service path, then socket scheme, then
 * the "/websocket" suffix and query.
 */
#include "core/backend/backend_config.h"

#include <QUrlQuery>

#ifndef KAVRI_BACKEND_URL
#define KAVRI_BACKEND_URL "http://127.0.0.1:54321"
#endif
#ifndef KAVRI_PUBLISHABLE_KEY
#define KAVRI_PUBLISHABLE_KEY ""
#endif

namespace kavri::backend {

BackendConfig::BackendConfig(QUrl baseUrl, QString publishableKey, QString clientInfo)
    : m_baseUrl(std::move(baseUrl))
    , m_publishableKey(std::move(publishableKey))
    , m_clientInfo(std::move(clientInfo))
{
    // Service paths are appended to the base, so a trailing "/" would double up.
    QString path = m_baseUrl.path();
    // Strips repeated slashes too: "/api//" becomes "/api", and a bare "/" becomes empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    m_baseUrl.setPath(path);
}

BackendConfig BackendConfig::fromBuild()
{
    return BackendConfig(QUrl(QString::fromUtf8(KAVRI_BACKEND_URL)),
                         QString::fromUtf8(KAVRI_PUBLISHABLE_KEY));
}

QUrl BackendConfig::serviceUrl(const char *path) const
{
    QUrl url = m_baseUrl;
    // Appending keeps a base that lives under a path: "/api" gives "/api/rest/v1".
    url.setPath(m_baseUrl.path() + QString::fromLatin1(path));
    return url;
}

QUrl BackendConfig::restUrl() const
{
    return serviceUrl("/rest/v1");
}

QUrl BackendConfig::authUrl() const
{
    return serviceUrl("/auth/v1");
}

QUrl BackendConfig::storageUrl() const
{
    return serviceUrl("/storage/v1");
}

QUrl BackendConfig::realtimeUrl() const
{
    // Only the scheme changes: a host that happens to contain "http" stays as it is.
    QUrl url = serviceUrl("/realtime/v1");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        url.setScheme(QString::fromLatin1("wss"));
    else if (scheme == QLatin1String("http"))
        url.setScheme(QString::fromLatin1("ws"));
    return url;
}

QUrl BackendConfig::realtimeSocketUrl() const
{
    QUrl url = realtimeUrl();
    url.setPath(url.path() + QString::fromLatin1("/websocket"));
    QUrlQuery query;
    // Encoded first because QUrlQuery leaves "+" alone: a "+" in the key travels as "%2B" and
    // cannot be read as a blank.
    query.addQueryItem(QString::fromLatin1("apikey"),
                       QString::fromLatin1(QUrl::toPercentEncoding(m_publishableKey)));
    query.addQueryItem(QString::fromLatin1("vsn"), QString::fromLatin1("1.0.0"));
    url.setQuery(query);
    return url;
}

QString BackendConfig::sessionStorageKey() const
{
    const QString host = m_baseUrl.host();
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    const QString label = dot < 0 ? host : host.left(dot);
    return QString::fromLatin1("sb-") + label + QString::fromLatin1("-auth-token");
}

QString BackendConfig::codeVerifierStorageKey() const
{
    return sessionStorageKey() + QString::fromLatin1("-code-verifier");
}

} // namespace kavri::backend
