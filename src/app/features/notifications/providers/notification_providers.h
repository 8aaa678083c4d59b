#pragma once

// The signed-in user's notifications: the list (loaded once, reloaded when invalidated), the live
// unread count and newest notification (row streams of the user's rows), and the three changes the
// user can make. All follow the signed-in user.

#include "core/backend/backend_client.h"
#include "core/backend/json.h"
#include "core/state/state.h"
#include "features/notifications/models/notification_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kavri::notifications {

// Rows whose is_read is not true (a missing or null is_read counts as unread). Throws
// data::RecordFormatError for an is_read that is present and not a boolean.
int countUnreadRows(const backend::Json &rows);

// The newest row of a delivered list, none for an empty list. Rows are ordered by their created_at
// parsed as instants (different offsets or forms compare correctly); rows whose time does not parse
// come after every row whose time does, among themselves by their texts. A row without a created_at
// text fails the list (data::RecordFormatError).
std::optional<NotificationModel> newestOf(const backend::Json &rows);

// Mark one read, mark all read, delete one. Failures reach the caller.
class NotificationActions
{
public:
    explicit NotificationActions(backend::BackendClient *client) : m_client(client) {}

    QCoro::Task<void> markAsRead(QString notificationId);
    // Signed out: nothing is sent.
    QCoro::Task<void> markAllAsRead();
    QCoro::Task<void> deleteNotification(QString notificationId);

private:
    backend::BackendClient *m_client;
};

// All the user's notifications, newest first; empty when signed out.
extern const state::FutureProvider<QList<NotificationModel>> notificationsProvider;

// A count of the unread rows, then the count over the row stream of the user's rows.
extern const state::StreamProvider<int> unreadNotificationsProvider;

// The newest notification over the row stream of the user's rows (no query of its own).
extern const state::StreamProvider<std::optional<NotificationModel>> latestNotificationProvider;

extern const state::Provider<std::shared_ptr<NotificationActions>> notificationActionsProvider;

} // namespace kavri::notifications
