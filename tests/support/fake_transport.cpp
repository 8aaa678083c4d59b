/*
 * Answers HTTP requests from a queue of prepared results instead of a network, and supplies the
 * request context and the readers that tests use with it. The scripting methods queue a response
 * or a Failure in m_script; send() logs the request, takes its answer from the queue or else from
 * the handler, and hands it over after a delay. Failures travel as plain values until then and
 * become a thrown TransportError once the delay is over. The free functions at the end turn a
 * recorded request back into decoded text or JSON for comparison.
 */
#include "fake_transport.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace kavri::test {

using namespace kavri::backend;

void FakeTransport::respond(HttpResponse response)
{
    m_script.emplace_back(std::move(response));
}

void FakeTransport::respondJson(int status, const Json &body, HttpHeaders headers)
{
    HttpResponse response;
    response.status = status;
    response.headers = std::move(headers);
    bool hasType = false;
    // HTTP header names ignore case, so a caller's "content-type" counts too and no second one is
    // added.
    for (const auto &h : response.headers)
        hasType = hasType || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    if (!hasType)
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    response.body = dumpJson(body);
    m_script.emplace_back(std::move(response));
}

void FakeTransport::failNext(const QString &message)
{
    m_script.emplace_back(Failure{message});
}

void FakeTransport::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

// Keeps the function given to setDelay(): a delay set earlier still applies to requests sent after
// this.
void FakeTransport::clear()
{
    m_script.clear();
    m_requests.clear();
    m_handler = {};
}

QCoro::Task<HttpResponse> FakeTransport::send(HttpRequest request)
{
    m_requests.append(request);
    // Pick the answer now, so the script order follows the send order.
    std::variant<HttpResponse, Failure> answer;
    if (!m_script.empty()) {
        answer = std::move(m_script.front());
        m_script.pop_front();
    } else if (m_handler) {
        // A TransportError from the handler is held back so that it surfaces after the delay, just
        // like a scripted failure. Other exceptions are not caught here and end the send at once.
        try {
            answer = m_handler(request);
        } catch (const TransportError &e) {
            answer = Failure{QString::fromUtf8(e.what())};
        }
    } else {
        answer = Failure{QString::fromLatin1("no scripted answer for ") + QString::fromLatin1(request.method)
                         + QLatin1Char(' ') + request.url.toString()};
    }
    // The answer is already fixed here. With delays of 50 and 0 ms, the second request finishes
    // first but still gets the second scripted answer.
    co_await QCoro::sleepFor(std::chrono::milliseconds(m_delay ? m_delay(request) : 0));
    if (auto *failure = std::get_if<Failure>(&answer))
        throw TransportError(failure->message.toStdString());
    co_return std::get<HttpResponse>(std::move(answer));
}

FakeRequestContext::FakeRequestContext(QUrl base, QByteArray key)
    : m_base(std::move(base))
    , m_key(std::move(key))
{
}

QUrl FakeRequestContext::restUrl() const
{
    return QUrl(m_base.toString() + QLatin1String("/rest/v1"));
}

QUrl FakeRequestContext::storageUrl() const
{
    return QUrl(m_base.toString() + QLatin1String("/storage/v1"));
}

QCoro::Task<HttpRequest> FakeRequestContext::authorize(HttpRequest request)
{
    ++m_authorizeCalls;
    request.setDefaultHeader("apikey", m_key);
    request.setDefaultHeader("Authorization", "Bearer " + m_token.value_or(m_key));
    request.setDefaultHeader("X-Client-Info", "kavri-test/1.0");
    co_return request;
}

// Splits into items before decoding, so an encoded separator stays inside its value: "a=b%26c"
// gives {"a", "b&c"}. Only the first '=' divides key from value, and an item without one gets an
// empty value.
QList<QPair<QString, QString>> queryItems(const QUrl &url)
{
    QList<QPair<QString, QString>> out;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    if (query.isEmpty())
        return out;
    for (const QByteArray &part : query.split('&')) {
        const qsizetype eqAt = part.indexOf('=');
        QByteArray key = eqAt >= 0 ? part.left(eqAt) : part;
        QByteArray value = eqAt >= 0 ? part.mid(eqAt + 1) : QByteArray();
        // Must come before percent-decoding, or an encoded plus would turn into a space as well:
        // "a+b%2Bc" reads as "a b+c".
        key.replace('+', ' ');
        value.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return out;
}

Json jsonBody(const HttpRequest &request)
{
    return parseJson(request.body);
}

QString sentQuery(const HttpRequest &request)
{
    QStringList parts;
    for (const auto &[key, value] : queryItems(request.url))
        parts << key + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('&'));
}

QByteArray sentBody(const HttpRequest &request)
{
    return backend::dumpJson(jsonBody(request));
}

QString sentPath(const HttpRequest &request)
{
    return request.url.adjusted(QUrl::RemoveQuery).toString();
}

HttpResponse jsonResponse(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, backend::dumpJson(body)};
}

} // namespace kavri::test
