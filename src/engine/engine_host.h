#pragma once

#include "engine_export.h"
#include "plugin_registry.h"

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace kavri::engine {

// What the engine offers the library it runs: the QML engine, the item to put the view tree in,
// the window around it and the plugin channels.
class KAVRI_ENGINE_EXPORT EngineHost
{
public:
    virtual ~EngineHost() = default;
    virtual QQmlEngine *qmlEngine() = 0;
    virtual QQuickItem *rootItem() = 0;
    virtual QQuickWindow *window() = 0;
    virtual PluginRegistry &registry() = 0;
};

// The one symbol App exports. C linkage keeps the name stable for the run-time lookup.
using AppEntryPoint = void (*)(EngineHost *host);
inline constexpr const char *AppEntryPointSymbol = "kavri_app_main";

} // namespace kavri::engine
