#pragma once

// Whether someone else is typing in a conversation, over the presence channel "typing:<id>". The
// typing user's client tracks {"user_id", "is_typing": true} while keys are pressed and withdraws it
// three seconds after the last one.

#include "core/backend/backend_client.h"
#include "core/backend/realtime_socket.h"
#include "core/state/state.h"

#include <QString>

#include <memory>

namespace kavri::messaging {

// Where the stop timer's wait comes from; tests move time on by hand.
inline const state::Provider<std::shared_ptr<backend::RealtimeTimers>> typingTimersProvider{
    QStringLiteral("typingTimersProvider"), [](state::Ref &) { return backend::makeQtTimers(); }};

class TypingNotifier : public state::Notifier<bool>
{
public:
    static constexpr int kStopAfterMs = 3000;

    explicit TypingNotifier(QString conversationId) : m_conversationId(std::move(conversationId)) {}
    ~TypingNotifier() override;

    // Joins the channel; leaving it is this build's disposal, so a new user gets a new channel.
    bool build() override;

    // Tracks the user's payload (once the channel is joined and someone is signed in) and restarts
    // the stop timer.
    void userStartedTyping();
    // Withdraws the payload and stops the timer; harmless when nothing is tracked.
    void userStoppedTyping();

    bool isSubscribed() const { return m_subscribed; }

private:
    void syncTyping();

    QString m_conversationId;
    backend::BackendClient *m_client = nullptr;
    std::shared_ptr<backend::RealtimeChannel> m_channel;
    std::shared_ptr<backend::RealtimeTimers> m_timers;
    std::unique_ptr<backend::ScheduledCall> m_stopTimer;
    bool m_subscribed = false;
};

inline const state::NotifierProviderFamily<TypingNotifier, QString> typingProvider{QStringLiteral("typingProvider"),
                                                                                    {.userScoped = true}};

} // namespace kavri::messaging
