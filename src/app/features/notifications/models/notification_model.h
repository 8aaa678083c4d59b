#pragma once

#include <QString>

#include <optional>

namespace kavri::notifications {

// One in-app notification, as far as the tab shell reads it.
class NotificationModel
{
public:
    NotificationModel(QString id, std::optional<QString> title, std::optional<QString> body, bool isRead)
        : m_id(std::move(id)), m_title(std::move(title)), m_body(std::move(body)), m_isRead(isRead)
    {
    }

    const QString &id() const { return m_id; }
    const std::optional<QString> &title() const { return m_title; }
    const std::optional<QString> &body() const { return m_body; }
    bool isRead() const { return m_isRead; }

private:
    QString m_id;
    std::optional<QString> m_title;
    std::optional<QString> m_body;
    bool m_isRead = false;
};

} // namespace kavri::notifications
