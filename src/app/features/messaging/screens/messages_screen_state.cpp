#include "features/messaging/screens/messages_screen_state.h"

#include "core/logging.h"
#include "core/ui/app_context.h"
#include "core/router/app_router.h"
#include "core/ui/clock.h"
#include "core/ui/relative_time.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/messaging/providers/unread_count_provider.h"
#include "features/notifications/providers/notification_providers.h"

#include <QUrl>

namespace kavri::messaging {

namespace {

// Marks every notification read; true when it was stored. A failure is logged, not shown.
QCoro::Task<bool> tryMarkAllRead(state::ProviderContainer *container)
{
    try {
        const auto actions = container->read(notifications::notificationActionsProvider);
        co_await actions->markAllAsRead();
    } catch (...) {
        qCInfo(lcFeatures, "marking all notifications read failed: %s",
               qPrintable(state::errorText(std::current_exception())));
        co_return false;
    }
    co_return true;
}

} // namespace

void InboxListModel::setRows(const QList<InboxRow> &rows)
{
    QList<Row> next;
    next.reserve(rows.size());
    for (const InboxRow &row : rows)
        next.append(Row{row.id(), QVariant::fromValue(row)});
    applyRows(std::move(next));
}

MessagesScreenState::MessagesScreenState(QObject *parent) : ScreenState(parent) {}

MessagesScreenState::~MessagesScreenState() = default;

InboxRow MessagesScreenState::rowFor(const ConversationSummary &conversation, const QDateTime &now)
{
    InboxRow row;
    row.conversation = conversation;
    row.name = conversation.otherUserName().isEmpty() ? QStringLiteral("User") : conversation.otherUserName();
    row.initial = row.name.left(1).toUpper();
    row.photo = conversation.otherUserPhoto().value_or(QString());
    row.preview = conversation.lastMessageText().value_or(QStringLiteral("No messages yet"));
    if (conversation.lastMessageAt().isValid())
        row.time = ui::timeAgo(conversation.lastMessageAt(), now);
    return row;
}

QString MessagesScreenState::badgeText(int count)
{
    if (count <= 0)
        return QString();
    return count >= 10 ? QStringLiteral("9+") : QString::number(count);
}

void MessagesScreenState::started()
{
    state::ProviderContainer &container = this->container();
    // Kept from an earlier visit, the list may miss what came meanwhile: it loads again.
    const bool kept = container.exists(conversationsProvider);
    m_conversations = container.listen(
        conversationsProvider,
        [this](const state::AsyncValue<QList<ConversationSummary>> &value) { onConversations(value); }, true);
    m_unreadChats = container.listen(
        unreadCountProvider,
        [this](const state::AsyncValue<int> &value) {
            const int count = value.valueOr(0);
            if (count != m_chatCount) {
                m_chatCount = count;
                Q_EMIT countsChanged();
            }
            // Only a new value reloads the list, not the loading of a restarted count.
            if (value.isLoading() || !value.hasValue())
                return;
            const bool changed = m_lastChatValue && *m_lastChatValue != value.value();
            m_lastChatValue = value.value();
            // Hidden, the list waits: showing the inbox loads it again anyway.
            if (changed && m_shown)
                this->container().invalidate(conversationsProvider);
        },
        true);
    m_unreadAlerts = container.listen(
        notifications::unreadNotificationsProvider,
        [this](const state::AsyncValue<int> &value) {
            const int count = value.valueOr(0);
            if (count != m_alertCount) {
                m_alertCount = count;
                Q_EMIT countsChanged();
            }
        },
        true);
    if (kept)
        reloadConversations();
}

void MessagesScreenState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    if (shown && isAttached())
        reloadConversations();
}

void MessagesScreenState::reloadConversations()
{
    if (!container().read(conversationsProvider).isLoading())
        container().invalidate(conversationsProvider);
}

void MessagesScreenState::onConversations(const state::AsyncValue<QList<ConversationSummary>> &value)
{
    QString phase;
    QString error;
    if (const auto &list = value.valueOrNull()) {
        m_list = *list;
        const QDateTime now = container().read(ui::clockProvider).now();
        QList<InboxRow> rows;
        rows.reserve(list->size());
        for (const ConversationSummary &conversation : *list)
            rows.append(rowFor(conversation, now));
        m_model.setRows(rows);
    }
    if (value.isLoading() && !value.hasValue())
        phase = QStringLiteral("loading");
    else if (!value.isLoading() && value.hasError()) {
        phase = QStringLiteral("error");
        error = QStringLiteral("Error: ") + value.errorMessage();
    } else
        phase = m_model.rowCount() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
    if (phase == m_phase && error == m_error)
        return;
    m_phase = phase;
    m_error = error;
    Q_EMIT chatsChanged();
}

void MessagesScreenState::setCurrentTab(int index)
{
    if (index == m_currentTab)
        return;
    m_currentTab = index;
    if (index == 1)
        m_alertsShown = true;
    Q_EMIT currentTabChanged();
    if (index == 1 && isAttached())
        launch(runMarkAlertsRead());
}

QCoro::Task<void> MessagesScreenState::runMarkAlertsRead()
{
    state::ProviderContainer *container = &this->container();
    const bool stored = co_await guard(tryMarkAllRead(container));
    if (!stored)
        co_return;
    container->invalidate(notifications::notificationsProvider);
    container->invalidate(notifications::unreadNotificationsProvider);
}

void MessagesScreenState::refreshChats()
{
    if (isAttached())
        container().invalidate(conversationsProvider);
}

void MessagesScreenState::markAllRead()
{
    if (isAttached())
        launch(runMarkAlertsRead());
}

void MessagesScreenState::openConversation(const QString &conversationId)
{
    if (!isAttached())
        return;
    for (const ConversationSummary &c : m_list) {
        if (c.id() != conversationId)
            continue;
        const QVariantMap extra{
            {QStringLiteral("otherUserId"), c.otherUserId()},
            {QStringLiteral("otherUserName"), c.otherUserName()},
            {QStringLiteral("otherUserPhoto"), c.otherUserPhoto() ? QVariant(*c.otherUserPhoto()) : QVariant()}};
        router().push(QStringLiteral("/chat/") + QString::fromLatin1(QUrl::toPercentEncoding(c.id())), extra);
        return;
    }
}

void MessagesScreenState::browseListings()
{
    if (isAttached())
        router().go(QStringLiteral("/search"));
}

} // namespace kavri::messaging
