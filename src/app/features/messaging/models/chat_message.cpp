/*
 * Turns one row of messages into a ChatMessage, whichever kind of view it comes in: both fromJson
 * forms wrap theirs in a RowReader and hand it to one template, so defaults and checks stay the
 * same.
 */
#include "features/messaging/models/chat_message.h"

namespace kavri::messaging {

// The body can stay out of the header because both uses are in this file.
template<typename View>
ChatMessage ChatMessage::read(const data::RowReader<View> &row)
{
    Fields f;
    f.id = row.requiredText("id");
    f.conversationId = row.requiredText("conversation_id");
    f.senderId = row.requiredText("sender_id");
    f.content = row.text("content");
    f.messageType = row.text("message_type", QStringLiteral("text"));
    f.attachmentUrl = row.optionalText("attachment_url");
    f.status = row.text("status", QStringLiteral("sent"));
    f.createdAt = row.strictTime("created_at");
    return ChatMessage(std::move(f));
}

ChatMessage ChatMessage::fromJson(const backend::Json &row)
{
    return read(data::RowReader(data::JsonView(&row), "ChatMessage"));
}

ChatMessage ChatMessage::fromJson(data::SimdView row)
{
    return read(data::RowReader(row, "ChatMessage"));
}

} // namespace kavri::messaging
