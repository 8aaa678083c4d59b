#include "core/backend/network_transport.h"

#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace kavri::backend {

namespace {
// Scheme, host and port: what a redirect may not change, since the request carries the user's token
// and the key in its headers and a redirect keeps them.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort) == b.port(defaultPort);
}
} // namespace

NetworkTransport::NetworkTransport(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

NetworkTransport::NetworkTransport(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
}

NetworkTransport::~NetworkTransport() = default;

QCoro::Task<HttpResponse> NetworkTransport::send(HttpRequest request)
{
    QNetworkRequest netRequest(request.url);
    for (const auto &[name, value] : request.headers)
        netRequest.setRawHeader(name, value);
    netRequest.setTransferTimeout(int(m_timeout.count()));
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkReply *raw = nullptr;
    const QByteArray &method = request.method;
    if (method == "GET" && request.body.isEmpty())
        raw = m_manager->get(netRequest);
    else if (method == "HEAD")
        raw = m_manager->head(netRequest); // a custom HEAD would wait for a body that never comes
    else if (method == "POST")
        raw = m_manager->post(netRequest, request.body);
    else if (method == "PUT")
        raw = m_manager->put(netRequest, request.body);
    else
        raw = m_manager->sendCustomRequest(netRequest, method, request.body); // PATCH, DELETE with body
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) {
        r->deleteLater();
    });

    // Shared: the reply outlives this frame until its deferred deletion.
    const auto refusedRedirect = std::make_shared<QUrl>();
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(),
                     [origin = request.url, refusedRedirect, r = reply.get()](const QUrl &target) {
                         const QUrl next = r->url().resolved(target);
                         if (sameOrigin(origin, next)) {
                             emit r->redirectAllowed();
                             return;
                         }
                         *refusedRedirect = next;
                         // Not from inside the reply's own signal.
                         QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
                     });

    co_await reply.get();

    if (!refusedRedirect->isEmpty())
        throw TransportError::redirectRefused(method, request.url, *refusedRedirect);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() == 0)
        throw TransportError::noAnswer(method, request.url, int(reply->error()), reply->errorString());

    HttpResponse response;
    response.status = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = reply->readAll();
    co_return response;
}

} // namespace kavri::backend
