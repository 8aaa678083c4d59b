#include "features/notifications/models/notification_model.h"

namespace kavri::notifications {

template<typename View>
NotificationModel NotificationModel::read(const data::RowReader<View> &row)
{
    Fields f;
    f.id = row.requiredText("id");
    f.title = row.optionalText("title");
    f.body = row.optionalText("body");
    if (!f.body)
        f.body = row.optionalText("message");
    f.type = row.optionalText("type");
    f.entityType = row.optionalText("entity_type");
    f.entityId = row.optionalText("entity_id");
    if (!f.entityId)
        f.entityId = row.optionalText("related_id");
    f.isRead = row.flag("is_read", false);
    f.createdAt = row.lenientTime("created_at");
    if (!f.createdAt.isValid())
        f.createdAt = QDateTime::currentDateTime();
    return NotificationModel(std::move(f));
}

NotificationModel NotificationModel::fromJson(const backend::Json &row)
{
    return read(data::RowReader(data::JsonView(&row), "NotificationModel"));
}

NotificationModel NotificationModel::fromJson(data::SimdView row)
{
    return read(data::RowReader(row, "NotificationModel"));
}

} // namespace kavri::notifications
