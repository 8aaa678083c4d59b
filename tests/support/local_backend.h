#pragma once

// The local backend the end-to-end programs run against: its address (KAVRI_TEST_BACKEND_URL, the CTest
// fixture's by default) and a client of it over the real network with an in-memory secure store.
//
//   LocalBackendClient c;                 // not started: subscribe to auth events first if needed
//   runTask(c.client->start());

#include "core/backend/backend_client.h"
#include "core/backend/network_transport.h"
#include "core/backend/session_storage.h"

#include <QUrl>

#include <memory>

namespace kavri::test {

inline QUrl localBackendUrl()
{
    return QUrl(qEnvironmentVariable("KAVRI_TEST_BACKEND_URL", QStringLiteral("http://127.0.0.1:55321")));
}

struct LocalBackendClient
{
    std::shared_ptr<backend::NetworkTransport> transport = std::make_shared<backend::NetworkTransport>();
    std::shared_ptr<backend::MemorySessionStorage> storage = std::make_shared<backend::MemorySessionStorage>();
    std::unique_ptr<backend::BackendClient> client;

    LocalBackendClient()
    {
        backend::BackendDependencies deps;
        deps.transport = transport;
        deps.sessionStorage = storage;
        client = std::make_unique<backend::BackendClient>(
            backend::BackendConfig(localBackendUrl(), backend::BackendConfig::fromBuild().publishableKey(),
                                   QStringLiteral("kavri-desktop/test")),
            std::move(deps));
    }
};

} // namespace kavri::test
