#pragma once

#include "core/platform/preferences_store.h"
#include "core/state/state.h"

#include <memory>

namespace kavri {

// The one open settings store. It has no value of its own: main binds it to the store it opened.
inline const state::Provider<std::shared_ptr<platform::PreferencesStore>> sharedPreferencesProvider{
    QStringLiteral("sharedPreferencesProvider"),
    state::MustOverride{QStringLiteral("sharedPreferencesProvider must be overridden in main()")}};

} // namespace kavri
