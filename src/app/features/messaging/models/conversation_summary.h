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

namespace kavri::messaging {

// One conversation as the signed-in user sees it: the last message and the other participant.
// Immutable; read from a `conversations` row that embeds its participants with their profiles.
class ConversationSummary
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QVariant lastMessageText READ lastMessageTextValue CONSTANT)
    Q_PROPERTY(QDateTime lastMessageAt READ lastMessageAt CONSTANT)
    Q_PROPERTY(QString otherUserId READ otherUserId CONSTANT)
    Q_PROPERTY(QString otherUserName READ otherUserName CONSTANT)
    Q_PROPERTY(QVariant otherUserPhoto READ otherUserPhotoValue CONSTANT)
public:
    struct Fields
    {
        QString id;
        std::optional<QString> lastMessageText;
        QDateTime lastMessageAt; // invalid: none
        QString otherUserId;
        QString otherUserName = QStringLiteral("User");
        std::optional<QString> otherUserPhoto;

        bool operator==(const Fields &) const = default;
    };

    ConversationSummary() = default;
    explicit ConversationSummary(Fields fields) : m(std::move(fields)) {}

    // The other participant is the first whose user_id is not `myUserId`. Throws
    // data::RecordFormatError for a value of the wrong kind.
    static ConversationSummary fromJson(const backend::Json &row, const QString &myUserId);

    const QString &id() const { return m.id; }
    const std::optional<QString> &lastMessageText() const { return m.lastMessageText; }
    const QDateTime &lastMessageAt() const { return m.lastMessageAt; }
    const QString &otherUserId() const { return m.otherUserId; }
    const QString &otherUserName() const { return m.otherUserName; }
    const std::optional<QString> &otherUserPhoto() const { return m.otherUserPhoto; }

    bool operator==(const ConversationSummary &other) const { return m == other.m; }

private:
    QVariant lastMessageTextValue() const { return data::optionalToVariant(m.lastMessageText); }
    QVariant otherUserPhotoValue() const { return data::optionalToVariant(m.otherUserPhoto); }

    Fields m;
};

} // namespace kavri::messaging

Q_DECLARE_METATYPE(kavri::messaging::ConversationSummary)
