#pragma once

// The signed-in user's notification counters as the tab shell reads them. Until notifications are
// part of the program they report none: no unread notification and no newest one.

#include "core/state/state.h"
#include "features/notifications/models/notification_model.h"

#include <optional>

namespace kavri::notifications {

inline const state::StreamProvider<int> unreadNotificationsProvider{
    QStringLiteral("unreadNotificationsProvider"),
    [](state::Ref &, state::StreamSink<int> sink) {
        sink.add(0);
        sink.close();
    },
    {.userScoped = true}};

inline const state::StreamProvider<std::optional<NotificationModel>> latestNotificationProvider{
    QStringLiteral("latestNotificationProvider"),
    [](state::Ref &, state::StreamSink<std::optional<NotificationModel>> sink) {
        sink.add(std::nullopt);
        sink.close();
    },
    {.userScoped = true}};

} // namespace kavri::notifications
