#pragma once

#include "core/backend/auth_events.h"

#include <QObject>

#include <functional>

namespace kavri::router {

// A change notifier over a stream of events: one subscription, and one notification per event.
class RouterRefreshStream : public QObject
{
    Q_OBJECT
public:
    using Subscribe = std::function<backend::Subscription(std::function<void()> onEvent)>;

    explicit RouterRefreshStream(QObject *parent = nullptr) : QObject(parent) {}
    // Subscribes at once; a stream that hands its latest event to a new listener notifies right away.
    void start(const Subscribe &subscribe)
    {
        m_subscription = subscribe([this] { Q_EMIT notified(); });
    }
    // Ends the subscription; nothing is notified afterwards.
    void dispose() { m_subscription.cancel(); }
    bool isListening() const { return m_subscription.isActive(); }

Q_SIGNALS:
    void notified();

private:
    backend::Subscription m_subscription;
};

} // namespace kavri::router
