#include "transport.h"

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

} // namespace kavri::backend
