#pragma once

// Everything a screen needs, over fakes: a backend client on the fake transport (signed in or out),
// in-memory plugins (settings store, URL opening, ...), one provider container, the router and the
// AppContext that views see. Views are loaded through `view`, which has the context installed.
//
//   AppFixture f;                                   // signed out; AppFixture f(QStringLiteral("user-1"))
//   QQuickItem *root = f.view.load("features/auth/screens/SimpleLoginScreen.qml");
//   auto *state = root->findChild<SimpleLoginScreenState *>();
//   f.router.location()                              // where the screen navigated
//   f.context.messages()->current().text             // the message bar shown

#include "core/platform/preferences_store.h"
#include "core/providers/auth_providers.h"
#include "core/providers/platform_providers.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "plugin_registry.h"
#include "support/async.h"
#include "support/fake_backend.h"
#include "support/in_memory_platform.h"
#include "support/view_harness.h"

#include <QQmlEngine>

#include <memory>
#include <optional>
#include <vector>

namespace kavri::test {

class AppFixture
{
public:
    explicit AppFixture(std::optional<QString> signedInUserId = std::nullopt, QSize windowSize = QSize(400, 800),
                        std::vector<state::Override> extraOverrides = {})
        : backend(std::move(signedInUserId))
        , store(runTask(platform::PreferencesStore::open(&registry)))
        , container(overrides(std::move(extraOverrides)))
        , router(backend.client())
        , context(container, router)
        , view(windowSize)
    {
        guestMode = false;
        context.setThemeAnimationDuration(0);
        context.setSystemDarkSource([this] { return systemDark; });
        ui::AppContext::install(view.engine(), &context);
    }

    bool systemDark = false;
    engine::PluginRegistry registry;
    InMemoryPlatform platform{registry};
    FakeBackend backend;
    std::shared_ptr<platform::PreferencesStore> store;
    state::ProviderContainer container;
    router::AppRouter router;
    ui::AppContext context;
    ViewHarness view;

private:
    std::vector<state::Override> overrides(std::vector<state::Override> extra)
    {
        std::vector<state::Override> all;
        all.push_back(sharedPreferencesProvider.overrideWithValue(store));
        all.push_back(backendClientProvider.overrideWithValue(&backend.client()));
        all.push_back(urlLauncherProvider.overrideWithValue(std::make_shared<platform::UrlLauncher>(&registry)));
        for (auto &override : extra)
            all.push_back(std::move(override));
        return all;
    }
};

} // namespace kavri::test
