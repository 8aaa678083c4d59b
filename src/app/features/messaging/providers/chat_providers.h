#pragma once

// The data of one-to-one chat: the messages of a conversation kept current by a row stream, the
// signed-in user's conversations, and finding or starting the conversation with another user.

#include "core/backend/backend_client.h"
#include "core/backend/row_stream.h"
#include "core/state/state.h"
#include "features/messaging/models/chat_message.h"
#include "features/messaging/models/conversation_summary.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace kavri::messaging {

// The messages of one conversation, oldest first. Every event of the conversation's row stream (the
// first delivery included) loads the list anew; the delivered rows themselves are not used.
class ChatNotifier : public state::AsyncNotifier<QList<ChatMessage>>
{
public:
    explicit ChatNotifier(QString conversationId) : m_conversationId(std::move(conversationId)) {}
    ~ChatNotifier() override;

    QCoro::Task<QList<ChatMessage>> build() override;

    const QString &conversationId() const { return m_conversationId; }

    // Signed out: nothing is sent. A refused insert fails the call; the reload after it never does.
    QCoro::Task<void> sendMessage(QString text);
    QCoro::Task<void> sendImage(QString objectPath);
    // The list changes when the row stream reports the deletion.
    QCoro::Task<void> deleteMessage(QString messageId);
    // Never fails. When the backend procedure fails, the other side's messages not yet read are
    // set to read directly.
    QCoro::Task<void> markRead();

    // One load of the list, as a stream event does; failures leave the list as it is.
    QCoro::Task<void> refresh();

private:
    // Set when the build that made it ends; a load finishing later changes nothing.
    struct Life
    {
        bool disposed = false;
    };

    QCoro::Task<QList<ChatMessage>> fetch() const;
    QCoro::Task<void> insertMessage(backend::Json row);
    static QCoro::Task<void> refreshFor(ChatNotifier *self, std::shared_ptr<Life> life);

    QString m_conversationId;
    backend::BackendClient *m_client = nullptr;
    std::shared_ptr<backend::RowStream> m_stream;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
};

inline const state::AsyncNotifierProviderFamily<ChatNotifier, QString> chatNotifierProvider{
    QStringLiteral("chatNotifierProvider"), {.userScoped = true}};

// The signed-in user's conversations, the latest activity first; empty when signed out.
extern const state::FutureProvider<QList<ConversationSummary>> conversationsProvider;

// The id of the conversation the signed-in user shares with the given user, made (with both
// participants) when there is none. Fails with "Not authenticated" or "Cannot chat with yourself".
// A failure is forgotten on the next turn, so the next read asks again.
extern const state::FutureProviderFamily<QString, QString> getOrCreateConversationProvider;

} // namespace kavri::messaging
