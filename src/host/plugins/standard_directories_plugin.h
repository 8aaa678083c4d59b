#pragma once

#include "plugin_registry.h"

#include <QString>
#include <QVariant>

namespace kavri::host {

// The program's standard directories: "support" (its own data), "cache", "temporary" and
// "documents" (the user's). The first two are created when asked for.
class StandardDirectoriesPlugin
{
public:
    // The directory's path; throws "bad-arguments" for an unknown kind.
    static QString directory(const QString &kind);
    static void registerWith(const kavri::engine::PluginRegistrar &registrar);
};

} // namespace kavri::host
