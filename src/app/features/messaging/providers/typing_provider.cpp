#include "features/messaging/providers/typing_provider.h"

#include "core/providers/backend_client_provider.h"
#include "data/repositories/repository_support.h"

namespace kavri::messaging {

TypingNotifier::~TypingNotifier()
{
    m_stopTimer.reset();
    if (m_channel && m_client)
        m_client->realtime().removeChannel(m_channel);
}

bool TypingNotifier::build()
{
    backend::BackendClient *client = ref().watch(backendClientProvider);
    m_timers = ref().read(typingTimersProvider);
    m_client = client;
    m_subscribed = false;
    m_stopTimer.reset();

    backend::ChannelOptions options;
    options.presenceEnabled = true;
    auto channel = client->realtime().channel(QStringLiteral("typing:") + m_conversationId, options);
    m_channel = channel;
    for (auto type : {backend::PresenceEventType::sync, backend::PresenceEventType::join, backend::PresenceEventType::leave})
        channel->onPresence(type, [this](const backend::PresenceEvent &) { syncTyping(); });
    channel->subscribe([this](backend::ChannelStatus status, const QString &) {
        m_subscribed = status == backend::ChannelStatus::subscribed;
    });
    ref().onDispose([this, client, channel] {
        m_stopTimer.reset();
        m_subscribed = false;
        client->realtime().removeChannel(channel);
        if (m_channel == channel)
            m_channel.reset();
    });
    return false;
}

void TypingNotifier::syncTyping()
{
    if (!m_client || !m_channel)
        return;
    const std::optional<QString> me = data::currentUserId(*m_client);
    if (!me)
        return;
    const std::string meText = me->toStdString();
    bool typing = false;
    for (const auto &[key, metas] : m_channel->presenceState()) {
        for (const backend::Json &meta : metas) {
            const auto user = meta.find("user_id");
            const bool otherUser = user == meta.end() || !user->is_string()
                                   || user->get_ref<const std::string &>() != meText;
            const auto flag = meta.find("is_typing");
            if (otherUser && flag != meta.end() && flag->is_boolean() && flag->get<bool>())
                typing = true;
        }
    }
    if (typing != state())
        setState(typing);
}

void TypingNotifier::userStartedTyping()
{
    if (!m_subscribed || !m_client || !m_channel)
        return;
    const std::optional<QString> me = data::currentUserId(*m_client);
    if (!me)
        return;
    m_channel->track(backend::Json{{"user_id", me->toStdString()}, {"is_typing", true}});
    m_stopTimer = m_timers->after(kStopAfterMs, [this] { userStoppedTyping(); });
}

void TypingNotifier::userStoppedTyping()
{
    if (m_channel)
        m_channel->untrack();
    // The timers allow an action to drop its own handle.
    m_stopTimer.reset();
}

} // namespace kavri::messaging
