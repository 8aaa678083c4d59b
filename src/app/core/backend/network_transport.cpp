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
// How much of an answer may wait to be taken from the reply.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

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

    // The body is taken as it arrives and counted, so an answer past the limit stops growing at once.
    struct Body
    {
        QByteArray bytes;
        bool tooLarge = false;
    };
    const auto body = std::make_shared<Body>();
    const auto cutOff = [body](QNetworkReply *r) {
        body->tooLarge = true;
        body->bytes = QByteArray();
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const qint64 limit = m_maxAnswerBytes;
    // Without a bound the network thread reads on while this one is busy, and all it read waits in memory.
    reply->setReadBufferSize(kReadBufferBytes);
    if (method != "HEAD") { // a HEAD answer's length is that of a body it does not send
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                         [body, cutOff, limit, r = reply.get()] {
                             const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
                             if (body->tooLarge || !length.isValid())
                                 return;
                             if (length.toLongLong() > limit)
                                 cutOff(r);
                             else if (body->bytes.isEmpty())
                                 body->bytes.reserve(qsizetype(length.toLongLong()));
                         });
    }
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [body, cutOff, limit, r = reply.get()] {
        if (!body->tooLarge && body->bytes.size() + r->bytesAvailable() > limit)
            cutOff(r);
        if (body->tooLarge)
            r->skip(r->bytesAvailable()); // until the abort lands
        else
            body->bytes += r->readAll();
    });

    co_await reply.get();

    if (!refusedRedirect->isEmpty())
        throw TransportError::redirectRefused(method, request.url, *refusedRedirect);

    if (body->tooLarge)
        throw AnswerTooLarge();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() == 0)
        throw TransportError::noAnswer(method, request.url, int(reply->error()), reply->errorString());

    if (body->bytes.size() + reply->bytesAvailable() > limit)
        throw AnswerTooLarge();

    HttpResponse response;
    response.status = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = std::move(body->bytes);
    response.body += reply->readAll();
    co_return response;
}

} // namespace kavri::backend
