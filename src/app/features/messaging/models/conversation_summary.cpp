/*
 * Builds the summary of a conversation from a row with embedded participants: each entry is first
 * reduced to a Participant, then the first one who is not the viewer supplies the id, name and
 * photo.
 */
#include "features/messaging/models/conversation_summary.h"

namespace kavri::messaging {

namespace {

struct Participant
{
    std::optional<QString> userId;
    bool hasProfile = false;
    QString name;
    std::optional<QString> photo;
};

} // namespace

ConversationSummary ConversationSummary::fromJson(const backend::Json &json, const QString &myUserId)
{
    const data::RowReader row(data::JsonView(&json), "ConversationSummary");
    Fields f;
    f.id = row.requiredText("id");
    f.lastMessageText = row.optionalText("last_message_text");
    f.lastMessageAt = row.lenientTime("last_message_at");
    const QList<Participant> participants =
        row.objectList<Participant>("conversation_participants", [](const auto &entry) {
            Participant p;
            p.userId = entry.optionalText("user_id");
            if (const auto profile = entry.object("profile")) {
                p.hasProfile = true;
                p.name = profile->personName();
                p.photo = profile->optionalText("profile_photo");
            }
            return p;
        });
    for (const Participant &p : participants) {
        // An entry without a user_id equals no id, so it counts as the other participant, with an
        // empty otherUserId.
        if (p.userId == myUserId)
            continue;
        f.otherUserId = p.userId.value_or(QString());
        // An empty name keeps the default "User"; a conversation holding only the viewer keeps all
        // the defaults for the other participant.
        if (p.hasProfile && !p.name.isEmpty())
            f.otherUserName = p.name;
        f.otherUserPhoto = p.photo;
        break;
    }
    return ConversationSummary(std::move(f));
}

} // namespace kavri::messaging
