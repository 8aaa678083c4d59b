/*
 * Routes calls to the one handler of a channel and events to all of its listeners. invoke waits a
 * turn of the event loop, looks up the handler and awaits it, so callers see its standard
 * exceptions as ChannelError. sendEvent runs the listeners directly, or stores the event if the
 * channel has none, and the next listen takes over what was stored. Channel and PluginRegistrar
 * hold no handlers or listeners themselves and forward to a registry.
 */
#include "plugin_registry.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace kavri::engine {

// The base is built first, so what() gets "code: message" before both strings are moved into the
// members.
ChannelError::ChannelError(QString code, QString message, QVariant details)
    : std::runtime_error((code + QStringLiteral(": ") + message).toStdString())
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
{
}

void PluginRegistrar::setMethodHandler(const QString &channel, MethodHandler handler) const
{
    m_registry->setMethodHandler(channel, std::move(handler));
}

void PluginRegistrar::sendEvent(const QString &channel, const QVariant &event) const
{
    m_registry->sendEvent(channel, event);
}

PluginRegistry::PluginRegistry(QObject *parent) : QObject(parent) {}

PluginRegistry::~PluginRegistry() = default;

PluginRegistry &PluginRegistry::global()
{
    static PluginRegistry registry;
    return registry;
}

PluginRegistrar PluginRegistry::registrarForPlugin(const QString &key)
{
    // A key registered twice is listed once.
    if (!m_pluginKeys.contains(key))
        m_pluginKeys.append(key);
    return PluginRegistrar(this, key);
}

void PluginRegistry::setMethodHandler(const QString &channel, MethodHandler handler)
{
    // An empty handler unregisters the channel, so later calls on it fail with NotImplemented.
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

// Parameters are taken by value because the coroutine suspends before it uses them, when
// references into the caller could be gone.
QCoro::Task<QVariant> PluginRegistry::invoke(QString channel, QString method, QVariant arguments)
{
    // Never answer within the caller's own turn: callers may rely on the call being asynchronous.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(turn).waitForTimeout();

    // Looked up after the wait, so a handler set in the same turn as the call is still found.
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd())
        throw ChannelError(ErrorCode::NotImplemented,
                           QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel));
    MethodHandler handler = it.value(); // a copy: the handler may be replaced while it runs
    try {
        co_return co_await handler(method, arguments);
    } catch (const ChannelError &) {
        // ChannelError is itself a std::exception; without this clause the next one would replace
        // its code with Failed.
        throw;
    } catch (const std::exception &e) {
        throw ChannelError(ErrorCode::Failed, QString::fromUtf8(e.what()));
    }
}

int PluginRegistry::listen(const QString &channel, EventListener listener)
{
    // Ids only count up, even across reset(), so an old id does not match a newer listener.
    const int id = m_nextListenerId++;
    m_listeners.emplace(id, Listener{channel, std::move(listener)});
    // take() also clears the stored events, so a second listener does not receive them again.
    const QVariantList held = m_pending.take(channel);
    if (!held.isEmpty()) {
        // Deliver what arrived before anyone listened, on the next turn, in order.
        QTimer::singleShot(0, this, [this, id, held] {
            for (const QVariant &event : held) {
                // Looked up anew for each event, since a callback may unlisten or reset; the copy
                // below keeps the callback alive if it removes its own entry.
                auto it = m_listeners.find(id);
                if (it == m_listeners.end())
                    return;
                auto callback = it->second.callback;
                callback(event);
            }
        });
    }
    return id;
}

void PluginRegistry::unlisten(int id)
{
    m_listeners.erase(id);
}

void PluginRegistry::sendEvent(const QString &channel, const QVariant &event)
{
    // Collected before any is called, because a callback may change m_listeners; the map's order
    // means the earliest listener runs first.
    QList<EventListener> targets;
    for (const auto &[id, listener] : m_listeners) {
        if (listener.channel == channel)
            targets.append(listener.callback);
    }
    if (targets.isEmpty()) {
        m_pending[channel].append(event);
        return;
    }
    for (const auto &callback : targets)
        callback(event);
}

void PluginRegistry::reset()
{
    m_pluginKeys.clear();
    m_handlers.clear();
    m_listeners.clear();
    m_pending.clear();
}

// The registry is not owned and must outlive the channel; null selects the global one.
Channel::Channel(QString name, PluginRegistry *registry)
    : m_name(std::move(name))
    , m_registry(registry ? registry : &PluginRegistry::global())
{
}

QCoro::Task<QVariant> Channel::invoke(QString method, QVariant arguments) const
{
    return m_registry->invoke(m_name, std::move(method), std::move(arguments));
}

int Channel::listen(EventListener listener) const
{
    return m_registry->listen(m_name, std::move(listener));
}

void Channel::unlisten(int id) const
{
    m_registry->unlisten(id);
}

} // namespace kavri::engine
