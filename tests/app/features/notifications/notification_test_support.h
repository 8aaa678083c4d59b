#pragma once

// Shared by the notification tests: a client signed in as "me" (or signed out) over the fake
// transport whose `notifications` table answers from `rows`, the scripted realtime server, and the
// requests sent written as one line each ("GET notifications?select=*&user_id=eq.me").

#include "app/features/messaging/chat_test_support.h"
#include "core/providers/backend_client_provider.h"
#include "support/fake_backend.h"

#include <QStringList>

#include <optional>

namespace kavri::test {

inline backend::Json notificationRow(const char *id, const char *at, std::optional<bool> read = false,
                                     const char *type = "order", const char *title = "Title")
{
    backend::Json row{{"id", id}, {"user_id", "me"}, {"title", title}, {"body", "Body"}, {"type", type},
                      {"created_at", at}};
    if (read)
        row["is_read"] = *read;
    return row;
}

// The backend's answers: `notifications` from `rows` (the unread-id query filtered), participants
// from `participants`, other tables from `others`, writes accepted, and failures on request.
struct NotificationTable
{
    backend::HttpResponse answer(const backend::HttpRequest &r) const
    {
        const QString table = sentPath(r).section(QLatin1Char('/'), -1);
        if (failing.contains(QString::fromLatin1(r.method) + QLatin1Char(' ') + table))
            return backend::HttpResponse{500, {}, R"({"message":"boom","code":"XX000"})"};
        if (r.method == "GET" && table == QLatin1String("notifications")) {
            if (sentQuery(r).startsWith(QLatin1String("select=id&"))) {
                backend::Json unread = backend::Json::array();
                for (const backend::Json &row : rows) {
                    if (row.value("is_read", backend::Json()) == backend::Json(false))
                        unread.push_back(backend::Json{{"id", row["id"]}});
                }
                return backend::HttpResponse{200, {}, QByteArray::fromStdString(unread.dump())};
            }
            return backend::HttpResponse{200, {}, QByteArray::fromStdString(rows.dump())};
        }
        if (r.method == "GET" && table == QLatin1String("conversation_participants"))
            return backend::HttpResponse{200, {}, QByteArray::fromStdString(participants.dump())};
        if (r.method == "GET")
            return backend::HttpResponse{200, {}, others.value(table, QStringLiteral("[]")).toUtf8()};
        return backend::HttpResponse{r.method == "POST" ? 201 : 204, {}, {}};
    }

    backend::Json rows = backend::Json::array();
    backend::Json participants = backend::Json::array();
    // Other tables' answers by table name (JSON text).
    QHash<QString, QString> others;
    // "METHOD table" answered with a server error ("PATCH notifications").
    QStringList failing;
};

// A postgres change on the channel of the `join`-th join (0 first) of `server`, as the backend sends it.
inline void pushChange(FakeRealtimeServer &server, int join, const char *type, const backend::Json &record,
                       const backend::Json &oldRecord = nullptr)
{
    const auto joins = server.sentWith(QStringLiteral("phx_join"));
    const backend::Json &frame = joins.at(size_t(join));
    backend::Json data{{"schema", "public"}, {"table", "notifications"}, {"type", type},
                       {"commit_timestamp", "2026-03-05T09:02:00Z"}};
    if (!record.is_null())
        data["record"] = record;
    if (!oldRecord.is_null())
        data["old_record"] = oldRecord;
    // Bindings are numbered from 100 in the order of the joins answered.
    server.push(QString::fromStdString(frame["topic"].get<std::string>()), QStringLiteral("postgres_changes"),
                backend::Json{{"ids", backend::Json::array({100 + join})}, {"data", data}});
}

struct NotificationBackend : NotificationTable
{
    explicit NotificationBackend(std::optional<QString> userId = QStringLiteral("me")) : backend(std::move(userId))
    {
        backend.fake().setHandler([this](const backend::HttpRequest &r) { return answer(r); });
    }

    std::vector<state::Override> overrides()
    {
        return {backendClientProvider.overrideWithValue(&backend.client())};
    }

    FakeRealtimeServer &server() { return backend.realtime(); }
    void joinAll()
    {
        if (server().connectionCount() && !server().current().open)
            server().accept();
        server().acceptJoins();
    }
    void change(int join, const char *type, const backend::Json &record, const backend::Json &oldRecord = nullptr)
    {
        pushChange(server(), join, type, record, oldRecord);
    }

    FakeBackend backend;
};

} // namespace kavri::test
