#pragma once

// What the test fixtures share: in-memory plugins, and over a given backend client the settings
// store, one provider container, the router, the AppContext and a view harness with the context
// installed (see app_fixture.h and local_app_fixture.h).

#include "core/backend/backend_client.h"
#include "core/i18n/locale_provider.h"
#include "core/platform/preferences_store.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/platform_providers.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "plugin_registry.h"
#include "support/async.h"
#include "support/in_memory_platform.h"
#include "support/view_harness.h"

#include <memory>
#include <vector>

namespace kavri::test {

struct PlatformParts
{
    engine::PluginRegistry registry;
    InMemoryPlatform platform{registry};
};

class ProgramParts
{
public:
    ProgramParts(engine::PluginRegistry &registry, backend::BackendClient &client, QSize windowSize,
                 std::vector<state::Override> extraOverrides)
        : store(runTask(platform::PreferencesStore::open(&registry)))
        , container(overrides(registry, client, std::move(extraOverrides)))
        , router(client)
        , context(container, router)
        , view(windowSize)
    {
        guestMode = false;
        context.setThemeAnimationDuration(0);
        ui::AppContext::install(view.engine(), &context);
    }

    std::shared_ptr<platform::PreferencesStore> store;
    state::ProviderContainer container;
    router::AppRouter router;
    ui::AppContext context;
    ViewHarness view;

private:
    std::vector<state::Override> overrides(engine::PluginRegistry &registry, backend::BackendClient &client,
                                           std::vector<state::Override> extra)
    {
        std::vector<state::Override> all;
        all.push_back(sharedPreferencesProvider.overrideWithValue(store));
        all.push_back(backendClientProvider.overrideWithValue(&client));
        all.push_back(urlLauncherProvider.overrideWithValue(std::make_shared<platform::UrlLauncher>(&registry)));
        all.push_back(imagePickerProvider.overrideWithValue(std::make_shared<platform::ImagePicker>(&registry)));
        all.push_back(shareSheetProvider.overrideWithValue(std::make_shared<platform::ShareSheet>(&registry)));
        for (auto &override : extra)
            all.push_back(std::move(override));
        // The interface language does not follow the machine's: English, or the language that
        // KAVRI_TEST_LANGUAGE names. A test's own choice comes first.
        const QString language = qEnvironmentVariable("KAVRI_TEST_LANGUAGE", QStringLiteral("en"));
        all.push_back(i18n::deviceLanguagesProvider.overrideWithValue(QStringList{language}));
        return all;
    }
};

} // namespace kavri::test
