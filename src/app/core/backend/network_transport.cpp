#include "core/backend/network_transport.h"

#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace kavri::backend {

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

    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() == 0) {
        const QString reason = reply->errorString();
        throw TransportError(QString::fromLatin1("%1 %2: %3")
                                 .arg(QString::fromLatin1(method), request.url.toString(QUrl::RemoveQuery),
                                      reason)
                                 .toStdString());
    }

    HttpResponse response;
    response.status = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = reply->readAll();
    co_return response;
}

} // namespace kavri::backend
