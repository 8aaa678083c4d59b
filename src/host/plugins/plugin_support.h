#pragma once

#include "plugin_registry.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// Small helpers the plugins share: reading call arguments and raising the usual channel errors.
// Everything here is ordinary (non-coroutine) code, so handlers can call it from coroutine bodies.
namespace kavri::host::plugin {

// The call's arguments as a map; no arguments read as an empty map, anything else is refused.
QVariantMap argumentMap(const QVariant &arguments);

// One argument of the given kind; a missing or wrongly typed value is a "bad-arguments" failure.
QString requireString(const QVariantMap &arguments, const QString &name);
bool requireBool(const QVariantMap &arguments, const QString &name);
double requireDouble(const QVariantMap &arguments, const QString &name);
qint64 requireInteger(const QVariantMap &arguments, const QString &name);
QVariantList optionalList(const QVariantMap &arguments, const QString &name);

[[noreturn]] void failBadArguments(const QString &message);
[[noreturn]] void failUnknownMethod(const QString &channel, const QString &method);

// Registers a handler that answers every call from a plain function (no waiting inside).
void setSyncHandler(const kavri::engine::PluginRegistrar &registrar, const QString &channel,
                    std::function<QVariant(const QString &method, const QVariant &arguments)> handler);

// Registers a handler that fails every call with "unimplemented" ("not implemented").
void setNotImplementedHandler(const kavri::engine::PluginRegistrar &registrar, const QString &channel);

} // namespace kavri::host::plugin
