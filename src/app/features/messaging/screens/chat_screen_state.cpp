#include "features/messaging/screens/chat_screen_state.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/ui/app_context.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "data/repositories/repository_support.h"
#include "data/repositories/storage_repository.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/messaging/providers/typing_provider.h"
#include "features/messaging/providers/unread_count_provider.h"

#include <QLocale>
#include <QQuickItem>

namespace kavri::messaging {

namespace {

// The failure's text, or none; sending is awaited by the screen, and a failure is told there.
QCoro::Task<std::optional<QString>> trySend(state::ProviderContainer &container, QString conversationId, QString text)
{
    try {
        co_await container.read(chatNotifierProvider(conversationId).notifier).sendMessage(text);
    } catch (...) {
        co_return state::errorText(std::current_exception());
    }
    co_return std::nullopt;
}

// Uploads the picture and writes its message; false when either failed (the user is not told).
QCoro::Task<bool> tryUploadAndSend(state::ProviderContainer &container, QString conversationId, QString folder,
                                   platform::PickedFile file)
{
    try {
        backend::BackendClient *client = container.read(backendClientProvider);
        const QString path = co_await data::StorageRepository(*client).uploadChatMedia(folder, file);
        co_await container.read(chatNotifierProvider(conversationId).notifier).sendImage(path);
    } catch (...) {
        qCInfo(lcFeatures, "chat picture not sent: %s", qPrintable(state::errorText(std::current_exception())));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> tryDelete(state::ProviderContainer &container, QString conversationId, QString messageId)
{
    try {
        co_await container.read(chatNotifierProvider(conversationId).notifier).deleteMessage(messageId);
    } catch (...) {
        // The message stays in the list, which is what the user sees.
        qCInfo(lcFeatures, "chat message not deleted: %s", qPrintable(state::errorText(std::current_exception())));
    }
}

} // namespace

void ChatListModel::setRows(const QList<ChatRow> &rows)
{
    QList<Row> next;
    next.reserve(rows.size());
    for (const ChatRow &row : rows)
        next.append(Row{row.id(), QVariant::fromValue(row)});
    applyRows(std::move(next));
}

ChatScreenState::ChatScreenState(QObject *parent) : ScreenState(parent) {}

ChatScreenState::~ChatScreenState()
{
    // Leaving the screen withdraws the user's typing; the channel itself stays.
    if (isAttached() && !m_conversationId.isEmpty())
        stopTyping();
}

QString ChatScreenState::dayLabel(const QDateTime &when, const QDate &today)
{
    const QDate day = when.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Today");
    if (day.year() == today.year() && day.month() == today.month() && day.day() == today.day() - 1)
        return QStringLiteral("Yesterday");
    return QLocale(QLocale::English).toString(day, QStringLiteral("MMMM d, yyyy"));
}

QString ChatScreenState::formatTime(const QDateTime &when)
{
    return when.toLocalTime().time().toString(QStringLiteral("HH:mm"));
}

bool ChatScreenState::isSameDay(const QDateTime &a, const QDateTime &b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

QList<ChatRow> ChatScreenState::rowsFor(const QList<ChatMessage> &messages, const QString &ownId, const QDate &today)
{
    QList<ChatRow> rows;
    rows.reserve(messages.size());
    int lastOwn = -1;
    for (int i = 0; i < messages.size(); ++i) {
        ChatRow row;
        row.message = messages.at(i);
        row.own = !ownId.isEmpty() && row.message.senderId() == ownId;
        if (i == 0 || !isSameDay(messages.at(i - 1).createdAt(), row.message.createdAt()))
            row.separator = dayLabel(row.message.createdAt(), today);
        row.time = formatTime(row.message.createdAt());
        if (row.own)
            lastOwn = i;
        rows.append(std::move(row));
    }
    if (lastOwn >= 0) {
        const QString &status = rows.at(lastOwn).status();
        rows[lastOwn].receipt = status == QLatin1String("read")        ? QStringLiteral("Seen")
                                : status == QLatin1String("delivered") ? QStringLiteral("Delivered")
                                                                       : QStringLiteral("Sent");
    }
    return rows;
}

void ChatScreenState::setConversationId(const QString &id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    Q_EMIT argumentsChanged();
}

void ChatScreenState::setOtherUserId(const QString &id)
{
    if (id == m_otherUserId)
        return;
    m_otherUserId = id;
    Q_EMIT argumentsChanged();
}

void ChatScreenState::setOtherUserName(const QString &name)
{
    if (name == m_otherUserName)
        return;
    m_otherUserName = name;
    Q_EMIT argumentsChanged();
}

void ChatScreenState::setOtherUserPhoto(const QString &photo)
{
    if (photo == m_otherUserPhoto)
        return;
    m_otherUserPhoto = photo;
    Q_EMIT argumentsChanged();
}

QString ChatScreenState::avatarInitial() const
{
    return m_otherUserName.isEmpty() ? QStringLiteral("U") : m_otherUserName.left(1).toUpper();
}

QString ChatScreenState::ownId() const
{
    return data::currentUserId(*container().read(backendClientProvider)).value_or(QString());
}

void ChatScreenState::started()
{
    m_starting = true;
    m_chat = container().listen(
        chatNotifierProvider(m_conversationId),
        [this](const state::AsyncValue<QList<ChatMessage>> &value) { onMessages(value); }, true);
    m_starting = false;
    m_typingSubscription = container().listen(
        typingProvider(m_conversationId),
        [this](bool typing) {
            if (typing == m_typing)
                return;
            m_typing = typing;
            Q_EMIT typingChanged();
        },
        true);
    markReadAndSync();
}

void ChatScreenState::onMessages(const state::AsyncValue<QList<ChatMessage>> &value)
{
    const bool wasLoading = m_loading;
    const QString previousError = m_errorText;
    const int previousCount = m_model.rowCount();
    m_loading = value.isLoading() && !value.hasValue();
    m_errorText = !value.hasValue() && value.hasError() ? QStringLiteral("Error: ") + value.errorMessage() : QString();
    if (const auto &list = value.valueOrNull()) {
        QList<Signature> signature;
        signature.reserve(list->size());
        for (const ChatMessage &m : *list)
            signature.append(Signature{m.id(), m.status(), m.content()});
        const bool changed = signature != m_signature;
        m_list = *list;
        m_signature = std::move(signature);
        rebuildRows();
        // Only a real change of the list scrolls and marks read; an equal reload (the stream's
        // first delivery, a refresh after an event) sends nothing. The list found on opening is
        // marked read by the opening itself.
        if (changed) {
            Q_EMIT scrollToEndRequested();
            if (!m_starting)
                markReadAndSync();
        }
    }
    if (wasLoading != m_loading || previousError != m_errorText || previousCount != m_model.rowCount())
        Q_EMIT listStateChanged();
}

void ChatScreenState::rebuildRows()
{
    const QDate today = container().read(ui::clockProvider).now().toLocalTime().date();
    m_model.setRows(rowsFor(m_list, ownId(), today));
}

void ChatScreenState::markReadAndSync()
{
    launch(runMarkRead());
}

QCoro::Task<void> ChatScreenState::runMarkRead()
{
    co_await guard(container().read(chatNotifierProvider(m_conversationId).notifier).markRead());
    container().invalidate(unreadCountProvider);
    container().invalidate(conversationsProvider);
}

void ChatScreenState::setInputText(const QString &text)
{
    if (text == m_inputText)
        return;
    m_inputText = text;
    Q_EMIT inputTextChanged();
    if (!isAttached())
        return;
    auto &typing = container().read(typingProvider(m_conversationId).notifier);
    if (text.isEmpty())
        typing.userStoppedTyping();
    else
        typing.userStartedTyping();
}

void ChatScreenState::stopTyping()
{
    container().read(typingProvider(m_conversationId).notifier).userStoppedTyping();
}

void ChatScreenState::send()
{
    const QString typed = m_inputText;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    m_inputText.clear();
    Q_EMIT inputTextChanged();
    stopTyping();
    launch(runSend(text, typed));
}

QCoro::Task<void> ChatScreenState::runSend(QString text, QString typed)
{
    const std::optional<QString> failure = co_await guard(trySend(container(), m_conversationId, text));
    if (failure) {
        // Nothing typed is lost: the text comes back unless the user has started another.
        if (m_inputText.isEmpty()) {
            m_inputText = typed;
            Q_EMIT inputTextChanged();
        }
        ScreenState::messages().showFailure(QStringLiteral("Could not send: ") + *failure);
        co_return;
    }
    Q_EMIT scrollToEndRequested();
}

void ChatScreenState::setUploading(bool uploading)
{
    if (uploading == m_uploading)
        return;
    m_uploading = uploading;
    Q_EMIT uploadingChanged();
}

void ChatScreenState::pickAndSendImage()
{
    if (m_uploading || !isAttached())
        return;
    launch(runPickAndSend());
}

QCoro::Task<void> ChatScreenState::runPickAndSend()
{
    const auto picker = container().read(imagePickerProvider);
    const std::optional<platform::PickedFile> picked = co_await guard(picker->pickImage());
    if (!picked)
        co_return;
    // Signed out no message row could be written, so nothing is uploaded either.
    const QString me = ownId();
    if (me.isEmpty())
        co_return;
    setUploading(true);
    const bool sent = co_await guard(tryUploadAndSend(container(), m_conversationId, me, *picked));
    setUploading(false);
    if (sent)
        Q_EMIT scrollToEndRequested();
}

bool ChatScreenState::isOwn(const QString &messageId) const
{
    const QString me = ownId();
    if (me.isEmpty())
        return false;
    for (const ChatMessage &m : m_list) {
        if (m.id() == messageId)
            return m.senderId() == me;
    }
    return false;
}

void ChatScreenState::showDeleteMenu(const QString &messageId, QQuickItem *page)
{
    if (!isAttached() || !isOwn(messageId))
        return;
    launch(runDelete(messageId, page));
}

QCoro::Task<void> ChatScreenState::runDelete(QString messageId, QQuickItem *page)
{
    const std::optional<QVariant> answer =
        co_await guard(ui::showModal(page, QStringLiteral("features/messaging/screens/DeleteMessageSheet.qml")));
    if (!answer)
        co_return;
    co_await guard(tryDelete(container(), m_conversationId, messageId));
}

void ChatScreenState::openProfile()
{
    if (isAttached())
        router().push(QStringLiteral("/seller/") + m_otherUserId);
}

} // namespace kavri::messaging
