// A minimal library with the entry point, for the engine's tests.
#include "engine_host.h"

#include <QQuickItem>
#include <QVariant>

extern "C" Q_DECL_EXPORT void kavri_app_main(kavri::engine::EngineHost *host)
{
    // Records what it could see at start: the plugins already registered.
    host->rootItem()->setProperty("pluginsAtStart", host->registry().pluginKeys());
    host->rootItem()->setProperty("startedBy", QStringLiteral("fake"));
}
