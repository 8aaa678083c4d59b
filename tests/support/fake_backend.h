#pragma once

// A BackendClient over a FakeTransport, signed in as a chosen user or signed out, for repository tests:
//
//   FakeBackend backend(QStringLiteral("user-1"));        // or FakeBackend backend; (signed out)
//   ProductsRepository repo(backend.client());
//   backend.fake().respondJson(200, Json::array());
//   runTask(repo.getMyProducts());
//   backend.fake().requests()                             // what was sent (no auth call is made)
//
// The session is restored from the in-memory secure store at start and expires in an hour, so no
// refresh request is ever sent. Service base: https://abcdefghijklmnop.supabase.co.
// The realtime connection runs over a scripted server (realtime(); nothing opens until a test
// accepts a connection) with timers moved on by hand (realtimeTimers()).

#include "core/backend/backend_client.h"
#include "core/backend/session_storage.h"
#include "support/fake_realtime.h"
#include "support/fake_transport.h"

#include <QString>

#include <memory>
#include <optional>

namespace kavri::test {

class FakeBackend
{
public:
    explicit FakeBackend(std::optional<QString> signedInUserId = std::nullopt,
                         QString email = QStringLiteral("ana@example.com"));
    ~FakeBackend();

    backend::BackendClient &client() { return *m_client; }
    FakeTransport &fake() { return *m_transport; }
    backend::MemorySessionStorage &storage() { return *m_storage; }
    FakeRealtimeServer &realtime() { return m_realtime; }
    FakeTimers &realtimeTimers() { return *m_timers; }

    static QString baseUrl() { return QStringLiteral("https://abcdefghijklmnop.supabase.co"); }
    // base + "/rest/v1/" + table, the address of a REST table.
    static QString restTable(const QString &table);
    // base + "/storage/v1".
    static QString storageBase();

private:
    FakeRealtimeServer m_realtime;
    std::shared_ptr<FakeTimers> m_timers = std::make_shared<FakeTimers>();
    std::shared_ptr<FakeTransport> m_transport;
    std::shared_ptr<backend::MemorySessionStorage> m_storage;
    std::unique_ptr<backend::BackendClient> m_client;
};

} // namespace kavri::test
