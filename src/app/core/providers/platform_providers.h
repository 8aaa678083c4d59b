#pragma once

// The platform wrappers that screens use, as providers so tests can put in-memory plugins behind
// them.

#include "core/platform/image_picker.h"
#include "core/platform/share_sheet.h"
#include "core/platform/url_launcher.h"
#include "core/state/state.h"

#include <memory>

namespace kavri {

inline const state::Provider<std::shared_ptr<platform::UrlLauncher>> urlLauncherProvider{
    QStringLiteral("urlLauncherProvider"), [](state::Ref &) { return std::make_shared<platform::UrlLauncher>(); }};

// The one picker every picture choice goes through.
inline const state::Provider<std::shared_ptr<platform::ImagePicker>> imagePickerProvider{
    QStringLiteral("imagePickerProvider"), [](state::Ref &) { return std::make_shared<platform::ImagePicker>(); }};

// The system share sheet; on the desktop, the clipboard.
inline const state::Provider<std::shared_ptr<platform::ShareSheet>> shareSheetProvider{
    QStringLiteral("shareSheetProvider"), [](state::Ref &) { return std::make_shared<platform::ShareSheet>(); }};

} // namespace kavri
