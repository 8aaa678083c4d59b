#pragma once

#include "engine_export.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <stdexcept>

namespace kavri::engine {

// The failure of a channel call: a machine-readable code and a text for people.
class KAVRI_ENGINE_EXPORT ChannelError : public std::runtime_error
{
public:
    ChannelError(QString code, QString message, QVariant details = {});

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QVariant &details() const { return m_details; }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
};

// Codes shared by the engine and the plugins.
namespace ErrorCode {
inline const QString NotImplemented = QStringLiteral("unimplemented");
inline const QString BadArguments = QStringLiteral("bad-arguments");
inline const QString Failed = QStringLiteral("error");
} // namespace ErrorCode

// Answers one call on a channel. Throwing ChannelError fails the call with that code; any other
// exception fails it with code "error" and the exception's text.
using MethodHandler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;
using EventListener = std::function<void(const QVariant &event)>;

class PluginRegistry;

// What a plugin's registration routine is handed: its own key and access to the channels.
class KAVRI_ENGINE_EXPORT PluginRegistrar
{
public:
    PluginRegistrar(PluginRegistry *registry, QString key) : m_registry(registry), m_key(std::move(key)) {}

    const QString &pluginKey() const { return m_key; }
    PluginRegistry &registry() const { return *m_registry; }
    void setMethodHandler(const QString &channel, MethodHandler handler) const;
    void sendEvent(const QString &channel, const QVariant &event) const;

private:
    PluginRegistry *m_registry;
    QString m_key;
};

// Named message channels between the host's plugins and App. Calls are answered asynchronously;
// events flow the other way (host to App) and are held until the first listener of their channel.
class KAVRI_ENGINE_EXPORT PluginRegistry : public QObject
{
    Q_OBJECT
public:
    explicit PluginRegistry(QObject *parent = nullptr);
    ~PluginRegistry() override;

    // The process-wide registry that the host fills and App calls.
    static PluginRegistry &global();

    PluginRegistrar registrarForPlugin(const QString &key);
    QStringList pluginKeys() const { return m_pluginKeys; }

    void setMethodHandler(const QString &channel, MethodHandler handler);
    bool hasHandler(const QString &channel) const { return m_handlers.contains(channel); }

    // Completes on a later turn of the event loop with the handler's result, or throws ChannelError
    // (code "unimplemented" for a channel nobody answers).
    QCoro::Task<QVariant> invoke(QString channel, QString method, QVariant arguments = {});

    int listen(const QString &channel, EventListener listener);
    void unlisten(int id);
    void sendEvent(const QString &channel, const QVariant &event);

    // Drops every plugin, handler, listener and held event (tests start from a clean registry).
    void reset();

private:
    struct Listener
    {
        QString channel;
        EventListener callback;
    };
    QStringList m_pluginKeys;
    QHash<QString, MethodHandler> m_handlers;
    std::map<int, Listener> m_listeners;
    QHash<QString, QVariantList> m_pending;
    int m_nextListenerId = 1;
};

// App's handle on one channel.
class KAVRI_ENGINE_EXPORT Channel
{
public:
    explicit Channel(QString name, PluginRegistry *registry = nullptr);

    const QString &name() const { return m_name; }
    QCoro::Task<QVariant> invoke(QString method, QVariant arguments = {}) const;
    int listen(EventListener listener) const;
    void unlisten(int id) const;

private:
    QString m_name;
    PluginRegistry *m_registry;
};

} // namespace kavri::engine
