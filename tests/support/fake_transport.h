#pragma once

// Test doubles for the backend transport seam.
//
// FakeTransport records every request it is given and answers from a script:
//   FakeTransport fake;
//   fake.respondJson(200, Json::array({{{"id", "p1"}}}));          // next answer
//   fake.respond({204, {}, {}});                                     // an HttpResponse as is
//   fake.failNext("connection refused");                             // next send throws TransportError
//   fake.setHandler([](const HttpRequest &r) { return HttpResponse{200, {}, "[]"}; });
//   ... run the code ...
//   fake.requests()[0].method, .url, .header("Prefer"), .body        // what was sent
// Scripted answers are used first, in order; when none is left the handler answers; with neither the
// send throws TransportError("no scripted answer"). A handler may throw TransportError itself.
// Answers arrive on a later turn of the event loop (like a real network), so run the code under test
// with kavri::test::runTask.
//
// FakeRequestContext is a RequestContext over a FakeTransport with fixed service addresses:
// base http://127.0.0.1:54321 (rest /rest/v1, storage /storage/v1), key "test-publishable-key".
// authorize() adds, unless already present, apikey: <key>, Authorization: Bearer <token or key>,
// X-Client-Info: kavri-test/1.0; setAccessToken() switches between signed in and out.

#include "core/backend/json.h"
#include "core/backend/transport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>
#include <variant>

namespace kavri::test {

class FakeTransport : public backend::Transport
{
public:
    using Handler = std::function<backend::HttpResponse(const backend::HttpRequest &)>;

    void respond(backend::HttpResponse response);
    void respondJson(int status, const backend::Json &body, backend::HttpHeaders headers = {});
    void failNext(const QString &message = QStringLiteral("connection refused"));
    void setHandler(Handler handler);
    // How long each answer takes (none by default): lets a later request be answered first.
    void setDelay(std::function<int(const backend::HttpRequest &)> delayMs) { m_delay = std::move(delayMs); }

    const QList<backend::HttpRequest> &requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    const backend::HttpRequest &lastRequest() const { return m_requests.constLast(); }
    // Scripted answers not yet used.
    int pendingAnswers() const { return int(m_script.size()); }
    void clear();

    QCoro::Task<backend::HttpResponse> send(backend::HttpRequest request) override;

private:
    struct Failure
    {
        QString message;
    };
    std::deque<std::variant<backend::HttpResponse, Failure>> m_script;
    Handler m_handler;
    std::function<int(const backend::HttpRequest &)> m_delay;
    QList<backend::HttpRequest> m_requests;
};

class FakeRequestContext : public backend::RequestContext
{
public:
    explicit FakeRequestContext(QUrl base = QUrl(QStringLiteral("http://127.0.0.1:54321")),
                                QByteArray key = "test-publishable-key");

    FakeTransport &fake() { return m_transport; }
    backend::Transport &transport() override { return m_transport; }
    QUrl restUrl() const override;
    QUrl storageUrl() const override;
    QCoro::Task<backend::HttpRequest> authorize(backend::HttpRequest request) override;

    QUrl baseUrl() const { return m_base; }
    QByteArray key() const { return m_key; }
    void setAccessToken(std::optional<QByteArray> token) { m_token = std::move(token); }
    int authorizeCalls() const { return m_authorizeCalls; }

private:
    QUrl m_base;
    QByteArray m_key;
    std::optional<QByteArray> m_token;
    FakeTransport m_transport;
    int m_authorizeCalls = 0;
};

// Helpers for reading recorded requests in tests.
// The decoded query items of a URL, in order (e.g. {"select","*"}, {"status","eq.approved"}).
QList<QPair<QString, QString>> queryItems(const QUrl &url);
// The body parsed as JSON (null for an empty body).
backend::Json jsonBody(const backend::HttpRequest &request);
// The decoded query as one text, items in order ("select=*&status=eq.approved").
QString sentQuery(const backend::HttpRequest &request);
// The body as compact JSON text, so comparing it also checks the order of keys.
QByteArray sentBody(const backend::HttpRequest &request);
// An answer with a JSON body, for handlers.
backend::HttpResponse jsonResponse(int status, const backend::Json &body);
// The address without its query.
QString sentPath(const backend::HttpRequest &request);

} // namespace kavri::test
