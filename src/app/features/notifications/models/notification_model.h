#pragma once

#include "core/backend/json.h"
#include "data/models/record_support.h"
#include "data/models/row_reader.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace kavri::notifications {

// One row of the table `notifications`. Immutable. Older rows carry their text under "message" and
// what they are about under "related_id"; both read like "body" and "entity_id".
class NotificationModel
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    // The same; views cannot name a property "id".
    Q_PROPERTY(QString notificationId READ id CONSTANT)
    Q_PROPERTY(QVariant title READ titleValue CONSTANT)
    Q_PROPERTY(QVariant body READ bodyValue CONSTANT)
    Q_PROPERTY(QVariant type READ typeValue CONSTANT)
    Q_PROPERTY(QVariant entityType READ entityTypeValue CONSTANT)
    Q_PROPERTY(QVariant entityId READ entityIdValue CONSTANT)
    Q_PROPERTY(bool isRead READ isRead CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
public:
    struct Fields
    {
        QString id;
        std::optional<QString> title;
        std::optional<QString> body;
        std::optional<QString> type;
        std::optional<QString> entityType;
        std::optional<QString> entityId;
        bool isRead = false;
        QDateTime createdAt;

        bool operator==(const Fields &) const = default;
    };

    NotificationModel() = default;
    explicit NotificationModel(Fields fields) : m(std::move(fields)) {}
    NotificationModel(QString id, std::optional<QString> title, std::optional<QString> body, bool isRead)
    {
        m.id = std::move(id);
        m.title = std::move(title);
        m.body = std::move(body);
        m.isRead = isRead;
        m.createdAt = QDateTime::currentDateTime();
    }

    // Throws data::RecordFormatError for a missing id or a value of another kind. A created_at that
    // is missing or does not parse reads as the moment of reading.
    static NotificationModel fromJson(const backend::Json &row);
    static NotificationModel fromJson(data::SimdView row);

    const QString &id() const { return m.id; }
    const std::optional<QString> &title() const { return m.title; }
    const std::optional<QString> &body() const { return m.body; }
    const std::optional<QString> &type() const { return m.type; }
    const std::optional<QString> &entityType() const { return m.entityType; }
    const std::optional<QString> &entityId() const { return m.entityId; }
    bool isRead() const { return m.isRead; }
    const QDateTime &createdAt() const { return m.createdAt; }

    bool operator==(const NotificationModel &other) const { return m == other.m; }

private:
    template<typename View>
    static NotificationModel read(const data::RowReader<View> &row);
    QVariant titleValue() const { return data::optionalToVariant(m.title); }
    QVariant bodyValue() const { return data::optionalToVariant(m.body); }
    QVariant typeValue() const { return data::optionalToVariant(m.type); }
    QVariant entityTypeValue() const { return data::optionalToVariant(m.entityType); }
    QVariant entityIdValue() const { return data::optionalToVariant(m.entityId); }

    Fields m;
};

} // namespace kavri::notifications

Q_DECLARE_METATYPE(kavri::notifications::NotificationModel)
