#pragma once

// Shared by the chat tests: a signed-in (or signed-out) client over the fake transport and the
// scripted realtime server, a table of messages the fake backend answers from, and the requests
// sent written as one line each ("GET messages?select=*&conversation_id=eq.c1").

#include "core/providers/backend_client_provider.h"
#include "features/messaging/providers/typing_provider.h"
#include "support/fake_backend.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace kavri::test {

inline QStringList requestLines(const FakeTransport &fake, int from = 0)
{
    QStringList lines;
    const QString rest = FakeBackend::baseUrl() + QStringLiteral("/rest/v1/");
    for (int i = from; i < fake.requestCount(); ++i) {
        const backend::HttpRequest &r = fake.requests().at(i);
        QString path = sentPath(r);
        if (path.startsWith(rest))
            path = path.mid(rest.size());
        QString line = QString::fromLatin1(r.method) + QLatin1Char(' ') + path;
        const QString query = sentQuery(r);
        if (!query.isEmpty())
            line += QLatin1Char('?') + query;
        lines << line;
    }
    return lines;
}

inline backend::Json chatMessage(const char *id, const char *sender, const char *at, const char *status = "sent",
                                 const char *content = "hi", const char *conversation = "c1")
{
    return backend::Json{{"id", id},           {"conversation_id", conversation}, {"sender_id", sender},
                         {"content", content}, {"message_type", "text"},          {"status", status},
                         {"created_at", at}};
}

// Answers GET messages with `rows` (in order) and everything else from `others`, else 201 / empty.
struct ChatBackend
{
    explicit ChatBackend(std::optional<QString> userId) : backend(std::move(userId))
    {
        backend.fake().setHandler([this](const backend::HttpRequest &r) -> backend::HttpResponse {
            if (failing.contains(QString::fromLatin1(r.method) + QLatin1Char(' ') + sentPath(r).section(QLatin1Char('/'), -1)))
                return backend::HttpResponse{500, {}, R"({"message":"boom","code":"XX000"})"};
            if (r.method == "GET" && sentPath(r).endsWith(QLatin1String("/messages")))
                return backend::HttpResponse{200, {}, QByteArray::fromStdString(rows.dump())};
            if (r.method == "GET")
                return backend::HttpResponse{200, {}, "[]"};
            if (r.method == "POST" && sentPath(r).contains(QLatin1String("/rpc/")))
                return backend::HttpResponse{200, {}, "null"};
            return backend::HttpResponse{r.method == "POST" ? 201 : 204, {}, {}};
        });
    }

    FakeBackend backend;
    backend::Json rows = backend::Json::array();
    // "METHOD last-path-segment" answered with a server error ("POST messages", "POST mark_conversation_read").
    QStringList failing;
    std::shared_ptr<FakeTimers> typingTimers = std::make_shared<FakeTimers>();

    std::vector<state::Override> overrides()
    {
        return {backendClientProvider.overrideWithValue(&backend.client()),
                messaging::typingTimersProvider.overrideWithValue(
                    std::static_pointer_cast<backend::RealtimeTimers>(typingTimers))};
    }

    FakeRealtimeServer &server() { return backend.realtime(); }
    // Opens the pending connection and answers every join.
    void joinAll()
    {
        if (server().connectionCount() && !server().current().open)
            server().accept();
        server().acceptJoins();
    }
};

} // namespace kavri::test
