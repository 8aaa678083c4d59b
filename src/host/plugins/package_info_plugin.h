#pragma once

#include "plugin_registry.h"

#include <QString>

namespace kavri::host {

// The installed program's version and build number, fixed when it is built.
class PackageInfoPlugin
{
public:
    static QString version();
    static QString buildNumber();
    static void registerWith(const kavri::engine::PluginRegistrar &registrar);
};

} // namespace kavri::host
