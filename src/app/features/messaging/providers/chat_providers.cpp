/*
 * Runs the chat: ChatNotifier keeps the messages of one conversation, and two providers list the
 * viewer's conversations and find or open the one with another user. The notifier does not edit
 * its list in place; a stream event or a sent message makes it read the whole conversation again.
 * Each build has its own Life flag, shared with the stream handler and running reloads, which
 * tells them when their build is over. build() also sets the client; without one, sending,
 * deleting and marking as read do nothing.
 */
#include "features/messaging/providers/chat_providers.h"

#include "core/app_exception.h"
#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "data/repositories/repository_support.h"

namespace kavri::messaging {

using backend::Json;

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Logs a failure that the caller chose not to pass on.
void logIgnored(const char *what, std::exception_ptr error)
{
    // Rethrown only to reach the text; something not derived from std::exception has none and is
    // logged by name alone.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCInfo(lcFeatures, "%s failed: %s", what, e.what());
    } catch (...) {
        qCInfo(lcFeatures, "%s failed", what);
    }
}

// Built outside the coroutines: g++ 12 mis-compiles string literals in braced JSON there.
Json messageRow(const QString &conversationId, const QString &senderId, const QString &type, const QString &content,
                const std::optional<QString> &attachment)
{
    Json row{{"conversation_id", utf8(conversationId)},
             {"sender_id", utf8(senderId)},
             {"message_type", utf8(type)},
             {"content", utf8(content)}};
    // A text message leaves the key out; it does not send a null.
    if (attachment)
        row["attachment_url"] = utf8(*attachment);
    row["status"] = "sent";
    return row;
}

Json participantRows(const QString &conversationId, const QString &me, const QString &other)
{
    return Json::array({Json{{"conversation_id", utf8(conversationId)}, {"user_id", utf8(me)}},
                        Json{{"conversation_id", utf8(conversationId)}, {"user_id", utf8(other)}}});
}

Json conversationParams(const QString &conversationId)
{
    return Json{{"p_conversation", utf8(conversationId)}};
}

Json readStatus()
{
    return Json{{"status", "read"}};
}

} // namespace

ChatNotifier::~ChatNotifier()
{
    // Marked before the stream is cancelled, so a reload still waiting drops its list and does not
    // touch the notifier.
    m_life->disposed = true;
    if (m_stream)
        m_stream->cancel();
}

QCoro::Task<QList<ChatMessage>> ChatNotifier::build()
{
    // A fresh flag for each build: a reload started under an earlier build holds that build's flag
    // and, once it is disposed, cannot overwrite the newer list.
    auto life = std::make_shared<Life>();
    m_life = life;
    m_client = ref().watch(backendClientProvider);
    std::shared_ptr<backend::RowStream> stream;
    try {
        backend::RowStreamHandlers handlers;
        // The rows in the event are not used; it only says that something changed. A QCoro task
        // starts at once and goes on after its handle is destroyed, so the local handle may end
        // with this scope.
        handlers.rows = [this, life](const Json &) {
            if (!life->disposed)
                auto running = refreshFor(this, life);
        };
        // A lost channel is joined again by the connection; nothing to do here.
        handlers.error = [](std::exception_ptr) {};
        stream = m_client->realtime().stream(
            backend::RowStreamQuery{QStringLiteral("messages"),
                                    {QStringLiteral("id")},
                                    backend::EqFilter{QStringLiteral("conversation_id"), m_conversationId}},
            std::move(handlers));
    } catch (...) {
        // The chat then opens without live updates: stream stays null, the first read below still
        // runs, and reloads come from refresh().
        logIgnored("chat stream", std::current_exception());
    }
    m_stream = stream;
    ref().onDispose([this, life, stream] {
        life->disposed = true;
        if (stream)
            stream->cancel();
        // A later build may already have stored its own stream, which must not be dropped here.
        if (m_stream == stream)
            m_stream.reset();
    });
    // Unlike a reload, the first read is not caught: its failure becomes the failure of build().
    co_return co_await fetch();
}

QCoro::Task<QList<ChatMessage>> ChatNotifier::fetch() const
{
    // The members are read while the query is built, before any wait; a reload may outlive the
    // notifier and must not touch it afterwards.
    co_return co_await data::readList<ChatMessage>(m_client->from(QStringLiteral("messages"))
                                                       .select()
                                                       .eq(QStringLiteral("conversation_id"), utf8(m_conversationId))
                                                       .order(QStringLiteral("created_at"), true));
}

// Takes the notifier as a plain pointer and the flag as a shared copy kept in the coroutine frame:
// after the wait the flag is asked first, and self is used only if it is not disposed.
QCoro::Task<void> ChatNotifier::refreshFor(ChatNotifier *self, std::shared_ptr<Life> life)
{
    try {
        QList<ChatMessage> list = co_await self->fetch();
        if (!life->disposed)
            self->setState(state::AsyncValue<QList<ChatMessage>>::data(std::move(list)));
    } catch (...) {
        // The last list stays.
        logIgnored("chat reload", std::current_exception());
    }
}

QCoro::Task<void> ChatNotifier::refresh()
{
    if (!m_client)
        co_return;
    co_await refreshFor(this, m_life);
}

QCoro::Task<void> ChatNotifier::insertMessage(Json row)
{
    // A failed insert throws to the sender and skips the reload; a failed reload after a stored
    // message is only logged, so it does not look like a failed send.
    co_await m_client->from(QStringLiteral("messages")).insert(std::move(row)).execute();
    co_await refresh();
}

QCoro::Task<void> ChatNotifier::sendMessage(QString text)
{
    // With no client yet or nobody signed in, the call ends without sending and without an error.
    const std::optional<QString> me = m_client ? data::currentUserId(*m_client) : std::nullopt;
    if (!me)
        co_return;
    co_await insertMessage(messageRow(m_conversationId, *me, QStringLiteral("text"), text, std::nullopt));
}

QCoro::Task<void> ChatNotifier::sendImage(QString objectPath)
{
    const std::optional<QString> me = m_client ? data::currentUserId(*m_client) : std::nullopt;
    if (!me)
        co_return;
    co_await insertMessage(messageRow(m_conversationId, *me, QStringLiteral("image"), QString(), objectPath));
}

QCoro::Task<void> ChatNotifier::deleteMessage(QString messageId)
{
    if (!m_client)
        co_return;
    // Does not reload by itself, unlike a send; a failure reaches the caller.
    co_await m_client->from(QStringLiteral("messages")).deleteRows().eq(QStringLiteral("id"), utf8(messageId)).execute();
}

QCoro::Task<void> ChatNotifier::markRead()
{
    const std::optional<QString> me = m_client ? data::currentUserId(*m_client) : std::nullopt;
    if (!me)
        co_return;
    // Local copies, so that nothing after the first wait reads a member of the notifier.
    backend::BackendClient *client = m_client;
    const QString conversationId = m_conversationId;
    try {
        co_await client->rpc(QStringLiteral("mark_conversation_read"), conversationParams(conversationId));
        co_return;
    } catch (...) {
        logIgnored("mark_conversation_read", std::current_exception());
    }
    // Reached only when the rpc failed. It stands after the catch block because C++ forbids
    // co_await inside a handler.
    try {
        // Only rows not read yet: rows already read would bring update events, and with them
        // another mark-read, for nothing.
        co_await client->from(QStringLiteral("messages"))
            .update(readStatus())
            .eq(QStringLiteral("conversation_id"), utf8(conversationId))
            .neq(QStringLiteral("sender_id"), utf8(*me))
            .neq(QStringLiteral("status"), std::string("read"))
            .execute();
    } catch (...) {
        logIgnored("marking messages read", std::current_exception());
    }
}

const state::FutureProvider<QList<ConversationSummary>> conversationsProvider{
    QStringLiteral("conversationsProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<ConversationSummary>> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        const std::optional<QString> me = data::currentUserId(*client);
        if (!me)
            co_return QList<ConversationSummary>();
        const Json memberships = co_await client->from(QStringLiteral("conversation_participants"))
                                     .select(QStringLiteral("conversation_id"))
                                     .eq(QStringLiteral("user_id"), utf8(*me))
                                     .execute();
        Json ids = Json::array();
        for (const Json &row : memberships)
            ids.push_back(utf8(data::RowReader(data::JsonView(&row), "conversation_participants")
                                   .requiredText("conversation_id")));
        // An empty id list could match no conversation, so the second request is spared.
        if (ids.empty())
            co_return QList<ConversationSummary>();
        // The embedded select brings the participants and their profiles along with each
        // conversation, so one request serves the whole list. The alias before profiles gives the
        // key "profile" that ConversationSummary::fromJson looks for.
        const Json rows =
            co_await client->from(QStringLiteral("conversations"))
                .select(QStringLiteral("*, conversation_participants(user_id, profile:profiles(first_name, "
                                       "last_name, profile_photo))"))
                .in(QStringLiteral("id"), ids)
                .order(QStringLiteral("last_message_at"))
                .execute();
        QList<ConversationSummary> out;
        // One row of the wrong kind throws and fails the whole list.
        for (const Json &row : rows)
            out.append(ConversationSummary::fromJson(row, *me));
        co_return out;
    },
    {.userScoped = true}};

namespace {

// Finds the conversation by intersecting memberships: with the viewer in c1 and c2 and the other
// user in c2 and c5, the search gives c2. Only when none is shared is a new one made.
QCoro::Task<QString> findOrCreateConversation(backend::BackendClient *client, QString otherUserId)
{
    const QString me = data::requireUserId(*client);
    if (otherUserId == me)
        throw AppException(QStringLiteral("Cannot chat with yourself"));
    const Json mine = co_await client->from(QStringLiteral("conversation_participants"))
                          .select(QStringLiteral("conversation_id"))
                          .eq(QStringLiteral("user_id"), utf8(me))
                          .execute();
    Json ids = Json::array();
    for (const Json &row : mine)
        ids.push_back(
            utf8(data::RowReader(data::JsonView(&row), "conversation_participants").requiredText("conversation_id")));
    if (!ids.empty()) {
        // The two may share several; limit(1) keeps the answer to the one row that maybeSingle()
        // accepts.
        const Json shared = co_await client->from(QStringLiteral("conversation_participants"))
                                .select(QStringLiteral("conversation_id"))
                                .eq(QStringLiteral("user_id"), utf8(otherUserId))
                                .in(QStringLiteral("conversation_id"), ids)
                                .limit(1)
                                .maybeSingle();
        if (!shared.is_null())
            co_return data::RowReader(data::JsonView(&shared), "conversation_participants")
                .requiredText("conversation_id");
    }
    // The conversation comes first because both participant rows carry its id; the empty object
    // leaves its columns to the backend.
    const Json created =
        co_await client->from(QStringLiteral("conversations")).insert(Json::object()).select().single();
    const QString id = data::insertedId(created);
    co_await client->from(QStringLiteral("conversation_participants"))
        .insert(participantRows(id, me, otherUserId))
        .execute();
    co_return id;
}

} // namespace

const state::FutureProviderFamily<QString, QString> getOrCreateConversationProvider{
    QStringLiteral("getOrCreateConversationProvider"),
    [](state::Ref &ref, QString otherUserId) -> QCoro::Task<QString> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        state::ProviderContainer &container = ref.container();
        try {
            co_return co_await findOrCreateConversation(client, otherUserId);
        } catch (...) {
            // Not kept: a passing failure would otherwise stay for the rest of the run. Forgotten
            // one turn after the waiters (woken on the next turn) have received it.
            container.post([&container, otherUserId] {
                container.post([&container, otherUserId] {
                    container.invalidate(getOrCreateConversationProvider(otherUserId));
                });
            });
            // The waiters get the original failure; the posted steps only make a later ask search
            // again.
            throw;
        }
    },
    {.userScoped = true}};

} // namespace kavri::messaging
