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

#include "core/backend/backend_client.h"
#include "core/platform/preferences_store.h"
#include "core/providers/auth_providers.h"
#include "core/providers/platform_providers.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "plugin_registry.h"
#include "support/async.h"
#include "support/in_memory_platform.h"
#include "support/local_backend.h"
#include "support/view_harness.h"

#include <memory>

namespace kavri::test {

class LocalAppFixture
{
public:
    explicit LocalAppFixture(QSize windowSize = QSize(400, 1000))
        : client(startedClient(registry))
        , store(runTask(platform::PreferencesStore::open(&registry)))
        , container(overrides())
        , router(*client)
        , context(container, router)
        , view(windowSize)
    {
        guestMode = false;
        context.setThemeAnimationDuration(0);
        ui::AppContext::install(view.engine(), &context);
    }

    engine::PluginRegistry registry;
    InMemoryPlatform platform{registry};
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<platform::PreferencesStore> store;
    state::ProviderContainer container;
    router::AppRouter router;
    ui::AppContext context;
    ViewHarness view;

    QString currentUserId() const { return client->currentUser() ? client->currentUser()->id() : QString(); }

private:
    static std::unique_ptr<backend::BackendClient> startedClient(engine::PluginRegistry &registry)
    {
        auto made = std::make_unique<backend::BackendClient>(
            backend::BackendConfig(localBackendUrl(), backend::BackendConfig::fromBuild().publishableKey(),
                                   QStringLiteral("kavri-desktop/test")),
            backend::programDependencies(&registry));
        runTask(made->start());
        return made;
    }

    std::vector<state::Override> overrides()
    {
        std::vector<state::Override> all;
        all.push_back(sharedPreferencesProvider.overrideWithValue(store));
        all.push_back(backendClientProvider.overrideWithValue(client.get()));
        all.push_back(urlLauncherProvider.overrideWithValue(std::make_shared<platform::UrlLauncher>(&registry)));
        return all;
    }
};

} // namespace kavri::test
