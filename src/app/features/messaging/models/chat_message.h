/*
 * Holds one chat message as a value that both C++ and QML can read. Its only data member is a
 * Fields struct, filled by a caller or by fromJson and then exposed through const getters, so a
 * changed message is made as a new object and not by editing a field.
 */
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

// One row of the table `messages`. Immutable. A picture message ("image") carries the storage path
// of its picture in `attachmentUrl` and an empty content.
class ChatMessage
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString conversationId READ conversationId CONSTANT)
    Q_PROPERTY(QString senderId READ senderId CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(QString messageType READ messageType CONSTANT)
    Q_PROPERTY(QVariant attachmentUrl READ attachmentUrlValue CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
public:
    struct Fields
    {
        QString id;
        QString conversationId;
        QString senderId;
        QString content;
        // This and the status default match the fallbacks read() uses for a row without these
        // values.
        QString messageType = QStringLiteral("text");
        std::optional<QString> attachmentUrl;
        QString status = QStringLiteral("sent");
        QDateTime createdAt;

        bool operator==(const Fields &) const = default;
    };

    // Gives empty texts, type "text", status "sent", no attachment and an invalid createdAt.
    ChatMessage() = default;
    explicit ChatMessage(Fields fields) : m(std::move(fields)) {}

    // Throws data::RecordFormatError for a missing required value, a value of another kind or a
    // created_at that does not parse.
    static ChatMessage fromJson(const backend::Json &row);
    static ChatMessage fromJson(data::SimdView row);

    const QString &id() const { return m.id; }
    const QString &conversationId() const { return m.conversationId; }
    const QString &senderId() const { return m.senderId; }
    const QString &content() const { return m.content; }
    const QString &messageType() const { return m.messageType; }
    const std::optional<QString> &attachmentUrl() const { return m.attachmentUrl; }
    const QString &status() const { return m.status; }
    const QDateTime &createdAt() const { return m.createdAt; }

    // Both are needed: a row of type "image" without an attachment path does not count as a
    // picture.
    bool isImage() const { return m.messageType == QLatin1String("image") && m.attachmentUrl.has_value(); }

    // Compares every field, so a message whose status went from "sent" to "read" differs from its
    // earlier copy.
    bool operator==(const ChatMessage &other) const { return m == other.m; }

private:
    template<typename View>
    static ChatMessage read(const data::RowReader<View> &row);
    // QML cannot read a std::optional, so the property goes through a QVariant.
    QVariant attachmentUrlValue() const { return data::optionalToVariant(m.attachmentUrl); }

    Fields m;
};

} // namespace kavri::messaging

// Stands outside the namespace because the macro has to be used at global scope.
Q_DECLARE_METATYPE(kavri::messaging::ChatMessage)
