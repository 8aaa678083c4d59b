#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"
#include "features/notifications/models/notification_model.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::notifications {

// What a tap on a notification opens besides marking it read.
struct NotificationTarget
{
    enum class Kind { Nothing, Push, Chat };
    Kind kind = Kind::Nothing;
    // Push: the location.
    QString location;
    // Chat: the conversation, none when the notification names none.
    std::optional<QString> conversationId;

    bool operator==(const NotificationTarget &) const = default;
};

// The notification list (the notifications page's body and the inbox's "Alerts" tab): the rows of
// `notificationsProvider`, their icons and colours by type, and what a tap, a delete and "mark all"
// do. Failures of marking read and deleting are logged, never shown.
class NotificationsViewState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kavri::ui::KeyedListModel *notifications READ notifications NOTIFY modelChanged)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY phaseChanged)
public:
    explicit NotificationsViewState(QObject *parent = nullptr);
    ~NotificationsViewState() override;

    // The row's icon (a material icon name) and colour by the notification's type.
    static QString iconForType(const std::optional<QString> &type);
    static QColor colorForType(const std::optional<QString> &type);
    // The entity type, or the type when there is none, picks what a tap opens.
    static NotificationTarget targetOf(const NotificationModel &notification);
    // The other participant's name for the chat's bar: first and last name, "Chat" without either.
    static QString chatName(const QVariantMap &profile);

    Q_INVOKABLE QString iconFor(const QVariant &type) const;
    Q_INVOKABLE QColor colorFor(const QVariant &type) const;

    kavri::ui::KeyedListModel *notifications() const { return m_model; }
    QString phase() const;
    QString errorText() const;

    // Pull to refresh: the list loads again; the indicator ends at once.
    Q_INVOKABLE void refresh();
    // A tap on a row (its record): marks it read without waiting, then opens what it is about.
    Q_INVOKABLE void open(const QVariant &record);
    // The close mark: deletes the row, then reloads the list and the count.
    Q_INVOKABLE void remove(const QString &notificationId);
    // Marks every notification read, then reloads the list and the count.
    Q_INVOKABLE void markAllAsRead();

Q_SIGNALS:
    void modelChanged();
    void phaseChanged();

protected:
    void started() override;

private:
    QCoro::Task<void> runOpenChat(std::optional<QString> conversationId);

    ui::ProviderListModel<NotificationModel> *m_model = nullptr;
};

} // namespace kavri::notifications
