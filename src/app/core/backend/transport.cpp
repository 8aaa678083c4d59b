/*
 * Supplies what the backend's requests share: header lookup, wording and classification of network
 * failures, and the sequence of authorizing, sending and checking. Headers are a plain list of
 * pairs, so lookups scan it through indexOf and ignore case. A TransportError built from a reason
 * keeps two texts, the plain words in what() and the technical ones in detail(), which the two
 * factory functions also log.
 */
#include "core/backend/transport.h"

#include "core/backend/backend_error.h"
#include "core/logging.h"

#include <QNetworkReply>

namespace kavri::backend {

namespace {
// Gives the first match or -1, so where a header is repeated, header() returns its first value.
int indexOf(const HttpHeaders &headers, const QByteArray &name)
{
    for (int i = 0; i < headers.size(); ++i) {
        if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

TransportError::TransportError(const std::string &text)
    : std::runtime_error(text)
    , m_reason(Reason::Other)
    , m_detail(QString::fromStdString(text))
{
}

TransportError::TransportError(Reason reason, QString detail)
    : std::runtime_error(plainText(reason).toStdString())
    , m_reason(reason)
    , m_detail(std::move(detail))
{
}

// The switch has no default, which lets a compiler warn when a new Reason lacks its words. Other
// leaves through the break and gets the general text at the end.
QString TransportError::plainText(Reason reason)
{
    switch (reason) {
    case Reason::Unreachable:
        return QStringLiteral("the server cannot be reached");
    case Reason::TimedOut:
        return QStringLiteral("the server did not answer in time");
    case Reason::ConnectionLost:
        return QStringLiteral("the connection to the server was lost");
    case Reason::InsecureConnection:
        return QStringLiteral("a secure connection to the server could not be made");
    case Reason::RedirectRefused:
        return QStringLiteral("the server sent the request elsewhere");
    case Reason::Other:
        break;
    }
    return QStringLiteral("the server did not answer");
}

// Returns the error and leaves the throwing to the caller. HostNotFoundError, for example, gives
// Unreachable and "the server cannot be reached"; a code not listed stays Other.
TransportError TransportError::noAnswer(const QByteArray &method, const QUrl &url, int error, const QString &reason)
{
    Reason kind = Reason::Other;
    switch (QNetworkReply::NetworkError(error)) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        kind = Reason::Unreachable;
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout aborts the reply
        kind = Reason::TimedOut;
        break;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        kind = Reason::ConnectionLost;
        break;
    // A redirect from https to http lands here and not under RedirectRefused, which
    // redirectRefused sets.
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        kind = Reason::InsecureConnection;
        break;
    default:
        break;
    }
    const QString detail = QString::fromLatin1(method) + QLatin1Char(' ') + url.toString(QUrl::RemoveQuery)
                           + QStringLiteral(": ") + reason;
    qCWarning(lcBackend).noquote() << "no answer:" << detail;
    return TransportError(kind, detail);
}

TransportError TransportError::redirectRefused(const QByteArray &method, const QUrl &url, const QUrl &target)
{
    // Leaves scheme, host and port of the target, so its path, query and user info reach neither
    // the log nor detail().
    const QString origin =
        target.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    const QString detail = QString::fromLatin1(method) + QLatin1Char(' ') + url.toString(QUrl::RemoveQuery)
                           + QStringLiteral(": redirected to another origin (") + origin + QStringLiteral("), not followed");
    qCWarning(lcBackend).noquote() << detail;
    return TransportError(Reason::RedirectRefused, detail);
}

bool HttpRequest::hasHeader(const QByteArray &name) const
{
    return indexOf(headers, name) >= 0;
}

// Empty for a missing header and for one with an empty value; hasHeader tells them apart.
QByteArray HttpRequest::header(const QByteArray &name) const
{
    const int i = indexOf(headers, name);
    return i >= 0 ? headers[i].second : QByteArray();
}

// Replacing keeps the position and the stored spelling: setting "content-type" over "Content-Type"
// changes the value alone.
void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    const int i = indexOf(headers, name);
    if (i >= 0)
        headers[i].second = value;
    else
        headers.append({name, value});
}

// A header present with an empty value counts as set and is left alone.
void HttpRequest::setDefaultHeader(const QByteArray &name, const QByteArray &value)
{
    if (!hasHeader(name))
        headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    const int i = indexOf(headers, name);
    return i >= 0 ? headers[i].second : QByteArray();
}

// The context is taken by reference and used after a suspension, so it must live until the task
// ends. Authorizing comes first because it may have to renew the token, and what it returns is the
// request actually sent.
QCoro::Task<HttpResponse> sendAuthorized(RequestContext &context, HttpRequest request,
                                         BackendError (*toError)(const HttpResponse &))
{
    HttpRequest authorized = co_await context.authorize(std::move(request));
    HttpResponse response = co_await context.transport().send(std::move(authorized));
    // 299 still passes, while 304 throws like any 4xx or 5xx. Failures without an answer never get
    // here, as send throws them itself.
    if (response.status < 200 || response.status > 299)
        throw toError(response);
    co_return response;
}

// A path ending in "/v1//" ends in "/v1" afterwards, so appending "/object/" gives no double
// slash. An empty URL stays empty.
QByteArray encodedBase(const QUrl &url)
{
    QByteArray base = url.toEncoded();
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

} // namespace kavri::backend
