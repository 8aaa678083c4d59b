#pragma once

// Everything a screen needs, over the local backend: a client built on the program's own
// dependencies (the real network, the session in the secure store, returning links on the deep-link
// channel, the last two served by the in-memory plugins), one provider container, the router and the
// AppContext that views see. The client is started, signed out unless a stored session says otherwise.
//
//   LocalAppFixture f;
//   QQuickItem *root = f.view.load("features/auth/screens/SimpleLoginScreen.qml");
//   f.platform.urls().launched                        // what the program opened in the browser
//   f.platform.emitDeepLink(link)                     // the browser returning to the program
//   f.counter->waitIdle(); f.counter->take()          // the requests sent so far (counting_transport.h)

#include "support/counting_transport.h"
#include "support/local_backend.h"
#include "support/program_parts.h"

#include <memory>

namespace kavri::test {

struct LocalClientPart
{
    explicit LocalClientPart(engine::PluginRegistry &registry)
        : counter(std::make_shared<CountingTransport>(localBackendUrl()))
        , client(std::make_unique<backend::BackendClient>(
              backend::BackendConfig(localBackendUrl(), backend::BackendConfig::fromBuild().publishableKey(),
                                     QStringLiteral("kavri-desktop/test")),
              dependencies(registry, counter)))
    {
        runTask(client->start());
    }
    // Every request of the client passes through it.
    std::shared_ptr<CountingTransport> counter;
    std::unique_ptr<backend::BackendClient> client;

private:
    static backend::BackendDependencies dependencies(engine::PluginRegistry &registry,
                                                     std::shared_ptr<CountingTransport> counter)
    {
        backend::BackendDependencies all = backend::programDependencies(&registry);
        all.transport = std::move(counter);
        return all;
    }
};

class LocalAppFixture : public PlatformParts, public LocalClientPart, public ProgramParts
{
public:
    explicit LocalAppFixture(QSize windowSize = QSize(400, 1000), std::vector<state::Override> extraOverrides = {})
        : LocalClientPart(registry), ProgramParts(registry, *client, windowSize, std::move(extraOverrides))
    {
    }

    QString currentUserId() const { return client->currentUser() ? client->currentUser()->id() : QString(); }
};

} // namespace kavri::test
