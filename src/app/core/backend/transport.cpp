#include "core/backend/transport.h"

#include "core/backend/backend_error.h"

namespace kavri::backend {

namespace {
int indexOf(const HttpHeaders &headers, const QByteArray &name)
{
    for (int i = 0; i < headers.size(); ++i) {
        if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

bool HttpRequest::hasHeader(const QByteArray &name) const
{
    return indexOf(headers, name) >= 0;
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    const int i = indexOf(headers, name);
    return i >= 0 ? headers[i].second : QByteArray();
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    const int i = indexOf(headers, name);
    if (i >= 0)
        headers[i].second = value;
    else
        headers.append({name, value});
}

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

QCoro::Task<HttpResponse> sendAuthorized(RequestContext &context, HttpRequest request,
                                         BackendError (*toError)(const HttpResponse &))
{
    HttpRequest authorized = co_await context.authorize(std::move(request));
    HttpResponse response = co_await context.transport().send(std::move(authorized));
    if (response.status < 200 || response.status > 299)
        throw toError(response);
    co_return response;
}

QByteArray encodedBase(const QUrl &url)
{
    QByteArray base = url.toEncoded();
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

} // namespace kavri::backend
