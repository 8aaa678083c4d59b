/*
 * Passes each request on to the inner transport and keeps a record of it, from which readable
 * lines are built. send() adds the record before it awaits the inner transport and fills in status
 * and duration later, while m_inFlight and m_lastActivityMs change at both ends of the request.
 * waitIdle() and idle() poll those two values to tell when traffic has stopped. take() and
 * takeRequests() empty the list but leave the total and the in-flight count as they are.
 */
#include "support/counting_transport.h"

#include "core/backend/network_transport.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace kavri::test {

using namespace kavri::backend;

namespace {

int portOf(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && portOf(a) == portOf(b);
}

} // namespace

CountingTransport::CountingTransport(QUrl base, std::shared_ptr<Transport> inner)
    : m_base(std::move(base))
    , m_inner(inner ? std::move(inner) : std::make_shared<NetworkTransport>())
{
    m_clock.start();
}

QCoro::Task<HttpResponse> CountingTransport::send(HttpRequest request)
{
    // Declared before inFlight, so it is destroyed after it: the raw pointer held there still
    // points to a live record when the destructor writes the duration, even if a take has emptied
    // the list.
    auto sent = std::make_shared<SentRequest>();
    sent->method = request.method;
    sent->url = request.url;
    sent->startedMs = m_clock.elapsed();
    m_sent.push_back(sent);
    ++m_total;
    ++m_inFlight;
    m_lastActivityMs = sent->startedMs;
    // Counts the request out however the send ends: answered, failed, or abandoned by its caller.
    struct InFlight
    {
        CountingTransport *transport;
        SentRequest *sent;
        ~InFlight()
        {
            --transport->m_inFlight;
            transport->m_lastActivityMs = transport->m_clock.elapsed();
            sent->durationMs = transport->m_lastActivityMs - sent->startedMs;
        }
    } inFlight{this, sent.get()};
    HttpResponse response = co_await m_inner->send(std::move(request));
    // Skipped when the inner transport throws: status then stays 0, while the destructor above
    // still sets the duration.
    sent->status = response.status;
    co_return response;
}

QList<SentRequest> CountingTransport::requests() const
{
    QList<SentRequest> list;
    for (const auto &sent : m_sent)
        list.append(*sent);
    return list;
}

QList<SentRequest> CountingTransport::takeRequests()
{
    QList<SentRequest> list = requests();
    m_sent.clear();
    return list;
}

QStringList CountingTransport::lines() const
{
    QStringList list;
    for (const auto &sent : m_sent)
        list.append(line(*sent));
    return list;
}

QStringList CountingTransport::take()
{
    QStringList list = lines();
    m_sent.clear();
    return list;
}

bool CountingTransport::quietFor(std::chrono::milliseconds quiet) const
{
    // Both conditions are needed: a slow request may run longer than `quiet` with no new activity,
    // and a zero count may be just a gap between two requests.
    return m_inFlight == 0 && m_clock.elapsed() - m_lastActivityMs >= quiet.count();
}

bool CountingTransport::waitIdle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout)
{
    // A request the caller has just caused may start a little later: the quiet time counts from now.
    m_lastActivityMs = std::max(m_lastActivityMs, m_clock.elapsed());
    const QDeadlineTimer deadline(timeout);
    while (!quietFor(quiet)) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QCoro::Task<bool> CountingTransport::idle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout)
{
    // Restarts the quiet time as waitIdle() does, so true comes only after a full `quiet` from
    // this call.
    m_lastActivityMs = std::max(m_lastActivityMs, m_clock.elapsed());
    const QDeadlineTimer deadline(timeout);
    while (!quietFor(quiet)) {
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}

QString CountingTransport::requestLine(const QByteArray &method, const QUrl &url, const QUrl &base)
{
    QString where;
    QString basePath = base.path(QUrl::FullyEncoded);
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    const QString path = url.path(QUrl::FullyEncoded);
    if (sameOrigin(url, base) && path.startsWith(basePath + QLatin1Char('/'))) {
        where = path.mid(basePath.size() + 1);
        if (where.startsWith(QLatin1String("rest/v1/")))
            where = where.mid(8);
        where = QUrl::fromPercentEncoding(where.toUtf8());
    } else {
        where = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::PrettyDecoded);
    }

    // Split before decoding, so a decoded "&" or "=" in a value cannot move an item's bounds.
    QStringList items;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString name = QUrl::fromPercentEncoding(item.section(QLatin1Char('='), 0, 0).toUtf8());
        if (name == QLatin1String("apikey"))
            continue;
        // "name=eq.a%26b" stays one item and prints as "name=eq.a&b".
        items.append(QUrl::fromPercentEncoding(item.toUtf8()));
    }
    QString text = QString::fromLatin1(method) + QLatin1Char(' ') + where;
    if (!items.isEmpty())
        text += QLatin1Char('?') + items.join(QLatin1Char('&'));
    return text;
}

} // namespace kavri::test
