#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"
#include "features/messaging/models/chat_message.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::messaging {

// One entry of the chat list: the message with what its bubble shows around it.
class ChatRow
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    // The same; views cannot name a property "id".
    Q_PROPERTY(QString messageId READ id CONSTANT)
    Q_PROPERTY(kavri::messaging::ChatMessage message MEMBER message CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(bool own MEMBER own CONSTANT)
    Q_PROPERTY(bool isImage READ isImage CONSTANT)
    Q_PROPERTY(QString attachmentPath READ attachmentPath CONSTANT)
    // Whether the text keeps its inner space in the bubble: an image message has none, also when
    // it has no picture and shows its text.
    Q_PROPERTY(bool padded READ padded CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    // The day label above the message; empty when it continues the day of the one before.
    Q_PROPERTY(QString separator MEMBER separator CONSTANT)
    Q_PROPERTY(QString time MEMBER time CONSTANT)
    // "Seen", "Delivered" or "Sent" under the user's last message; empty elsewhere.
    Q_PROPERTY(QString receipt MEMBER receipt CONSTANT)
public:
    ChatMessage message;
    bool own = false;
    QString separator;
    QString time;
    QString receipt;

    const QString &id() const { return message.id(); }
    const QString &content() const { return message.content(); }
    bool isImage() const { return message.isImage(); }
    QString attachmentPath() const { return message.attachmentUrl().value_or(QString()); }
    bool padded() const { return message.messageType() != QLatin1String("image"); }
    const QString &status() const { return message.status(); }

    bool operator==(const ChatRow &) const = default;
};

// The chat list as the view shows it: rows kept by message id and changed in place.
class ChatListModel : public ui::KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit ChatListModel(QObject *parent = nullptr) : KeyedListModel(ChatRow::staticMetaObject, parent) {}
    void setRows(const QList<ChatRow> &rows);
};

// The chat with one other user: the messages with day separators and receipts, the typing line,
// and the input bar (text, pictures). Opening it, and every real change of the list while it shows,
// marks the conversation read.
class ChatScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY argumentsChanged REQUIRED)
    Q_PROPERTY(QString otherUserId READ otherUserId WRITE setOtherUserId NOTIFY argumentsChanged)
    Q_PROPERTY(QString otherUserName READ otherUserName WRITE setOtherUserName NOTIFY argumentsChanged)
    Q_PROPERTY(QString otherUserPhoto READ otherUserPhoto WRITE setOtherUserPhoto NOTIFY argumentsChanged)
    Q_PROPERTY(QString avatarInitial READ avatarInitial NOTIFY argumentsChanged)
    Q_PROPERTY(kavri::messaging::ChatListModel *messages READ messageList CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY listStateChanged)
    // "Error: " and the failure's text when the messages could not be loaded.
    Q_PROPERTY(QString errorText READ errorText NOTIFY listStateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY listStateChanged)
    Q_PROPERTY(bool typing READ typing NOTIFY typingChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
public:
    explicit ChatScreenState(QObject *parent = nullptr);
    ~ChatScreenState() override;

    // "Today", "Yesterday" (same year and month, the day before) or "March 5, 2025", for a message
    // time shown in the local zone on the local `today`.
    static QString dayLabel(const QDateTime &when, const QDate &today);
    // "09:05", in the local zone.
    static QString formatTime(const QDateTime &when);
    static bool isSameDay(const QDateTime &a, const QDateTime &b);
    // The rows of a list as seen by `ownId` on `today`.
    static QList<ChatRow> rowsFor(const QList<ChatMessage> &messages, const QString &ownId, const QDate &today);

    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &id);
    QString otherUserId() const { return m_otherUserId; }
    void setOtherUserId(const QString &id);
    QString otherUserName() const { return m_otherUserName; }
    void setOtherUserName(const QString &name);
    QString otherUserPhoto() const { return m_otherUserPhoto; }
    void setOtherUserPhoto(const QString &photo);
    QString avatarInitial() const;

    ChatListModel *messageList() { return &m_model; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    bool empty() const { return !m_loading && m_errorText.isEmpty() && m_model.rowCount() == 0; }
    bool typing() const { return m_typing; }
    QString inputText() const { return m_inputText; }
    // The field's text changed: a non-empty text reports typing, an empty one withdraws it.
    void setInputText(const QString &text);
    bool uploading() const { return m_uploading; }

    Q_INVOKABLE void send();
    Q_INVOKABLE void pickAndSendImage();
    // The delete sheet over `page`, for the user's own messages only.
    Q_INVOKABLE void showDeleteMenu(const QString &messageId, QQuickItem *page);
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE bool isOwn(const QString &messageId) const;

Q_SIGNALS:
    void argumentsChanged();
    void listStateChanged();
    void typingChanged();
    void inputTextChanged();
    void uploadingChanged();
    // The view scrolls to the end once the next frame is drawn.
    void scrollToEndRequested();

protected:
    void started() override;

private:
    struct Signature
    {
        QString id;
        QString status;
        QString content;
        bool operator==(const Signature &) const = default;
    };

    void onMessages(const state::AsyncValue<QList<ChatMessage>> &value);
    void rebuildRows();
    void markReadAndSync();
    void setUploading(bool uploading);
    void stopTyping();
    QString ownId() const;
    QCoro::Task<void> runSend(QString text, QString typed);
    QCoro::Task<void> runPickAndSend();
    QCoro::Task<void> runDelete(QString messageId, QQuickItem *page);
    QCoro::Task<void> runMarkRead();

    QString m_conversationId;
    QString m_otherUserId;
    QString m_otherUserName = QStringLiteral("User");
    QString m_otherUserPhoto;
    ChatListModel m_model;
    QList<ChatMessage> m_list;
    std::optional<QList<Signature>> m_signature;
    bool m_loading = true;
    QString m_errorText;
    bool m_typing = false;
    QString m_inputText;
    bool m_uploading = false;
    bool m_starting = false;
    state::ProviderSubscription m_chat;
    state::ProviderSubscription m_typingSubscription;
};

} // namespace kavri::messaging

Q_DECLARE_METATYPE(kavri::messaging::ChatRow)
