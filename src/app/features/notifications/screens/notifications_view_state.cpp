#include "features/notifications/screens/notifications_view_state.h"

#include "core/logging.h"
#include "core/ui/app_context.h"
#include "core/providers/backend_client_provider.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "data/repositories/repository_support.h"
#include "features/notifications/providers/notification_providers.h"

#include <QUrl>

#include <array>

namespace kavri::notifications {

namespace {

struct TypeLook
{
    const char *type;
    const char *icon;
    QRgb color;
};

constexpr QRgb kPink = 0xFFEC4899;

constexpr std::array<TypeLook, 8> kLooks{{
    {"order", "shopping_bag", theme::palette::accent},
    {"message", "chat_bubble_outline", theme::palette::success},
    {"booking", "calendar_today", theme::palette::warning},
    {"rating", "star_outline", kPink},
    {"follow", "person_add_alt", theme::palette::accent},
    {"promo", "local_offer", theme::palette::error},
    {"price_drop", "trending_down", theme::palette::warning},
    {"ai", "auto_awesome", theme::palette::accent},
}};

const TypeLook *lookOf(const std::optional<QString> &type)
{
    if (!type)
        return nullptr;
    for (const TypeLook &look : kLooks) {
        if (*type == QLatin1String(look.type))
            return &look;
    }
    return nullptr;
}

std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QString encodedSegment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

void logFailure(const char *what)
{
    qCInfo(lcFeatures, "%s failed: %s", what, qPrintable(state::errorText(std::current_exception())));
}

// The list and the unread count load again after a change.
void reloadAfterChange(state::ProviderContainer *container)
{
    container->invalidate(notificationsProvider);
    container->invalidate(unreadNotificationsProvider);
}

// A row's mark-read action; a failure is logged and leaves the lists as they are.
QCoro::Task<void> markReadAndReload(state::ProviderContainer *container, QString id)
{
    try {
        const auto actions = container->read(notificationActionsProvider);
        co_await actions->markAsRead(id);
    } catch (...) {
        logFailure("marking a notification read");
        co_return;
    }
    reloadAfterChange(container);
}

QCoro::Task<void> deleteAndReload(state::ProviderContainer *container, QString id)
{
    try {
        const auto actions = container->read(notificationActionsProvider);
        co_await actions->deleteNotification(id);
    } catch (...) {
        logFailure("deleting a notification");
        co_return;
    }
    reloadAfterChange(container);
}

QCoro::Task<void> markAllAndReload(state::ProviderContainer *container)
{
    try {
        const auto actions = container->read(notificationActionsProvider);
        co_await actions->markAllAsRead();
    } catch (...) {
        logFailure("marking all notifications read");
        co_return;
    }
    reloadAfterChange(container);
}

struct ChatPeer
{
    QString userId;
    QString name;
    QVariant photo;
};

// The other participant of a conversation; none when there is none; a failure is an error.
QCoro::Task<std::optional<ChatPeer>> findPeer(backend::BackendClient *client, QString conversationId)
{
    const std::optional<QString> me = data::currentUserId(*client);
    backend::QueryBuilder query = client->from(QStringLiteral("conversation_participants"))
                                      .select(QStringLiteral("user_id, profile:profiles(first_name, last_name, profile_photo)"));
    query.eq(QStringLiteral("conversation_id"), conversationId.toStdString());
    const backend::Json rows = co_await query.execute();
    for (const backend::Json &json : rows) {
        const data::RowReader row(data::JsonView(&json), "conversation_participants");
        const std::optional<QString> userId = row.optionalText("user_id");
        if (me && userId == *me)
            continue;
        ChatPeer peer;
        peer.userId = userId.value_or(QString());
        QVariantMap profile;
        if (const auto embedded = row.object("profile")) {
            profile.insert(QStringLiteral("first_name"), embedded->text("first_name"));
            profile.insert(QStringLiteral("last_name"), embedded->text("last_name"));
            if (const auto photo = embedded->optionalText("profile_photo"))
                peer.photo = *photo;
        }
        peer.name = NotificationsViewState::chatName(profile);
        co_return peer;
    }
    co_return std::nullopt;
}

// The lookup with its failure as a value: a guarded await must not sit inside a catch.
struct PeerLookup
{
    bool failed = false;
    std::optional<ChatPeer> peer;
};

QCoro::Task<PeerLookup> lookUpPeer(backend::BackendClient *client, QString conversationId)
{
    PeerLookup out;
    try {
        out.peer = co_await findPeer(client, conversationId);
    } catch (...) {
        logFailure("looking up a conversation");
        out.failed = true;
    }
    co_return out;
}

} // namespace

NotificationsViewState::NotificationsViewState(QObject *parent) : ScreenState(parent) {}

NotificationsViewState::~NotificationsViewState() = default;

QString NotificationsViewState::iconForType(const std::optional<QString> &type)
{
    const TypeLook *look = lookOf(type);
    return look ? QLatin1String(look->icon) : QStringLiteral("notifications_none");
}

QColor NotificationsViewState::colorForType(const std::optional<QString> &type)
{
    const TypeLook *look = lookOf(type);
    return QColor::fromRgba(look ? look->color : theme::palette::muted);
}

NotificationTarget NotificationsViewState::targetOf(const NotificationModel &n)
{
    const std::optional<QString> key = n.entityType() ? n.entityType() : n.type();
    NotificationTarget target;
    if (!key)
        return target;
    const auto push = [&target](QString location) {
        target.kind = NotificationTarget::Kind::Push;
        target.location = std::move(location);
    };
    if (*key == QLatin1String("product")) {
        if (n.entityId())
            push(QStringLiteral("/product/") + encodedSegment(*n.entityId()));
    } else if (*key == QLatin1String("service")) {
        if (n.entityId())
            push(QStringLiteral("/service/") + encodedSegment(*n.entityId()));
    } else if (*key == QLatin1String("booking")) {
        push(QStringLiteral("/bookings"));
    } else if (*key == QLatin1String("conversation") || *key == QLatin1String("message")) {
        target.kind = NotificationTarget::Kind::Chat;
        target.conversationId = n.entityId();
    } else if (*key == QLatin1String("search")) {
        push(QStringLiteral("/search"));
    }
    return target;
}

QString NotificationsViewState::chatName(const QVariantMap &profile)
{
    const QString first = profile.value(QStringLiteral("first_name")).toString();
    const QString last = profile.value(QStringLiteral("last_name")).toString();
    QString name = first;
    if (!last.isEmpty())
        name = name.isEmpty() ? last : name + QLatin1Char(' ') + last;
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Chat") : name;
}

QString NotificationsViewState::iconFor(const QVariant &type) const
{
    return iconForType(optionalText(type));
}

QColor NotificationsViewState::colorFor(const QVariant &type) const
{
    return colorForType(optionalText(type));
}

void NotificationsViewState::started()
{
    m_model = new ui::ProviderListModel<NotificationModel>(container(), notificationsProvider,
                                                           &NotificationModel::id, this);
    connect(m_model, &ui::KeyedListModel::stateChanged, this, &NotificationsViewState::phaseChanged);
    connect(m_model, &ui::KeyedListModel::countChanged, this, &NotificationsViewState::phaseChanged);
    Q_EMIT modelChanged();
    Q_EMIT phaseChanged();
}

QString NotificationsViewState::phase() const
{
    if (!m_model || m_model->loading())
        return QStringLiteral("loading");
    if (!m_model->error().isEmpty())
        return QStringLiteral("error");
    return m_model->rowCount() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

QString NotificationsViewState::errorText() const
{
    return m_model && !m_model->error().isEmpty() ? QStringLiteral("Error: ") + m_model->error() : QString();
}

void NotificationsViewState::refresh()
{
    if (isAttached())
        container().invalidate(notificationsProvider);
}

void NotificationsViewState::open(const QVariant &record)
{
    if (!isAttached() || !record.canConvert<NotificationModel>())
        return;
    const NotificationModel notification = record.value<NotificationModel>();
    launch(markReadAndReload(&container(), notification.id()));
    const NotificationTarget target = targetOf(notification);
    switch (target.kind) {
    case NotificationTarget::Kind::Nothing:
        break;
    case NotificationTarget::Kind::Push:
        router().push(target.location);
        break;
    case NotificationTarget::Kind::Chat:
        launch(runOpenChat(target.conversationId));
        break;
    }
}

QCoro::Task<void> NotificationsViewState::runOpenChat(std::optional<QString> conversationId)
{
    if (!conversationId) {
        router().push(QStringLiteral("/messages"));
        co_return;
    }
    backend::BackendClient *client = container().read(backendClientProvider);
    const PeerLookup lookup = co_await guard(lookUpPeer(client, *conversationId));
    if (lookup.failed || !lookup.peer) {
        router().push(QStringLiteral("/messages"));
        co_return;
    }
    const QVariantMap extra{{QStringLiteral("otherUserId"), lookup.peer->userId},
                            {QStringLiteral("otherUserName"), lookup.peer->name},
                            {QStringLiteral("otherUserPhoto"), lookup.peer->photo}};
    router().push(QStringLiteral("/chat/") + encodedSegment(*conversationId), extra);
}

void NotificationsViewState::remove(const QString &notificationId)
{
    if (isAttached())
        launch(deleteAndReload(&container(), notificationId));
}

void NotificationsViewState::markAllAsRead()
{
    if (isAttached())
        launch(markAllAndReload(&container()));
}

} // namespace kavri::notifications
