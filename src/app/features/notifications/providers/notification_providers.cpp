#include "features/notifications/providers/notification_providers.h"

#include "core/backend/row_stream_provider.h"
#include "core/providers/backend_client_provider.h"
#include "data/repositories/repository_support.h"

#include <algorithm>

namespace kavri::notifications {

using backend::Json;

namespace {

const QString kTable = QStringLiteral("notifications");

Json readFlag()
{
    return Json{{"is_read", true}};
}

data::RowReader<data::JsonView> rowReader(const Json &row)
{
    return data::RowReader(data::JsonView(&row), "NotificationModel");
}

} // namespace

int countUnreadRows(const Json &rows)
{
    int count = 0;
    for (const Json &row : rows) {
        if (!rowReader(row).flag("is_read", false))
            ++count;
    }
    return count;
}

std::optional<NotificationModel> newestOf(const Json &rows)
{
    struct Entry
    {
        const Json *row;
        QDateTime at;
        QString text;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (const Json &row : rows) {
        const auto reader = rowReader(row);
        const QString text = reader.requiredText("created_at");
        entries.push_back(Entry{&row, data::parseIsoDateTime(text), text});
    }
    if (entries.empty())
        return std::nullopt;
    const auto newer = [](const Entry &a, const Entry &b) {
        if (a.at.isValid() != b.at.isValid())
            return a.at.isValid();
        if (a.at.isValid() && a.at != b.at)
            return a.at > b.at;
        return a.text > b.text;
    };
    const auto newest = std::min_element(entries.begin(), entries.end(), newer);
    return NotificationModel::fromJson(*newest->row);
}

// Queries are named before they are awaited: g++ 12 may destroy a temporary of a co_await twice.
QCoro::Task<void> NotificationActions::markAsRead(QString notificationId)
{
    backend::QueryBuilder update = m_client->from(kTable).update(readFlag());
    update.eq(QStringLiteral("id"), notificationId.toStdString());
    co_await update.execute();
}

QCoro::Task<void> NotificationActions::markAllAsRead()
{
    const std::optional<QString> me = data::currentUserId(*m_client);
    if (!me)
        co_return;
    backend::QueryBuilder update = m_client->from(kTable).update(readFlag());
    update.eq(QStringLiteral("user_id"), me->toStdString()).eq(QStringLiteral("is_read"), false);
    co_await update.execute();
}

QCoro::Task<void> NotificationActions::deleteNotification(QString notificationId)
{
    backend::QueryBuilder remove = m_client->from(kTable).deleteRows();
    remove.eq(QStringLiteral("id"), notificationId.toStdString());
    co_await remove.execute();
}

const state::FutureProvider<QList<NotificationModel>> notificationsProvider{
    QStringLiteral("notificationsProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<NotificationModel>> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        const std::optional<QString> me = data::currentUserId(*client);
        if (!me)
            co_return QList<NotificationModel>();
        backend::QueryBuilder query = client->from(kTable).select();
        query.eq(QStringLiteral("user_id"), me->toStdString()).order(QStringLiteral("created_at"));
        QCoro::Task<QList<NotificationModel>> read = data::readList<NotificationModel>(std::move(query));
        co_return co_await std::move(read);
    },
    {.userScoped = true}};

const state::StreamProvider<int> unreadNotificationsProvider{
    QStringLiteral("unreadNotificationsProvider"),
    [](state::Ref &ref, state::StreamSink<int> sink) -> QCoro::Task<void> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        const std::optional<QString> me = data::currentUserId(*client);
        if (!me) {
            sink.add(0);
            sink.close();
            co_return;
        }
        backend::QueryBuilder query = client->from(kTable).select(QStringLiteral("id"));
        query.eq(QStringLiteral("user_id"), me->toStdString()).eq(QStringLiteral("is_read"), false);
        const Json unread = co_await query.execute();
        if (!sink.isActive())
            co_return;
        sink.add(int(unread.size()));
        backend::followRowStream<int>(ref, sink, client->realtime(),
                                      backend::RowStreamQuery{kTable,
                                                              {QStringLiteral("id")},
                                                              backend::EqFilter{QStringLiteral("user_id"), *me}},
                                      [](const Json &rows) { return countUnreadRows(rows); });
    },
    {.userScoped = true}};

const state::StreamProvider<std::optional<NotificationModel>> latestNotificationProvider{
    QStringLiteral("latestNotificationProvider"),
    [](state::Ref &ref, state::StreamSink<std::optional<NotificationModel>> sink) {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        const std::optional<QString> me = data::currentUserId(*client);
        if (!me) {
            sink.add(std::nullopt);
            sink.close();
            return;
        }
        backend::followRowStream<std::optional<NotificationModel>>(
            ref, sink, client->realtime(),
            backend::RowStreamQuery{kTable, {QStringLiteral("id")}, backend::EqFilter{QStringLiteral("user_id"), *me}},
            [](const Json &rows) { return newestOf(rows); });
    },
    {.userScoped = true}};

const state::Provider<std::shared_ptr<NotificationActions>> notificationActionsProvider{
    QStringLiteral("notificationActionsProvider"), [](state::Ref &ref) {
        return std::make_shared<NotificationActions>(ref.watch(backendClientProvider));
    }};

} // namespace kavri::notifications
