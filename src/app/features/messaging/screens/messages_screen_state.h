#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"
#include "features/messaging/models/conversation_summary.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kavri::messaging {

// One conversation row of the inbox, as shown.
class InboxRow
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString conversationId READ id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    // The upper-case first character of the name, shown without a photo.
    Q_PROPERTY(QString initial MEMBER initial CONSTANT)
    Q_PROPERTY(QString photo MEMBER photo CONSTANT)
    // The last message, or "No messages yet".
    Q_PROPERTY(QString preview MEMBER preview CONSTANT)
    // The age of the last message ("5 minutes ago"); empty without one.
    Q_PROPERTY(QString time MEMBER time CONSTANT)
public:
    ConversationSummary conversation;
    QString name;
    QString initial;
    QString photo;
    QString preview;
    QString time;

    const QString &id() const { return conversation.id(); }
    bool operator==(const InboxRow &) const = default;
};

class InboxListModel : public ui::KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit InboxListModel(QObject *parent = nullptr) : KeyedListModel(InboxRow::staticMetaObject, parent) {}
    void setRows(const QList<InboxRow> &rows);
};

// The inbox tab: "Chats" (the conversations, newest activity first) and "Alerts" (the notification
// list, built the first time its tab is shown), each tab with its unread count. Entering "Alerts"
// marks every notification read. The conversations load again each time the inbox is shown (a visit
// of the tab, or a page above it going), and while it is shown on every change of the unread chat
// count.
class MessagesScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kavri::messaging::InboxListModel *conversations READ conversations CONSTANT)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString chatsPhase READ chatsPhase NOTIFY chatsChanged)
    Q_PROPERTY(QString chatsError READ chatsError NOTIFY chatsChanged)
    Q_PROPERTY(int chatCount READ chatCount NOTIFY countsChanged)
    Q_PROPERTY(int alertCount READ alertCount NOTIFY countsChanged)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    // Whether the "Alerts" page has been shown (and so is built).
    Q_PROPERTY(bool alertsShown READ alertsShown NOTIFY currentTabChanged)
    // Whether the inbox is on screen (false while a page above the shell covers it).
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
public:
    explicit MessagesScreenState(QObject *parent = nullptr);
    ~MessagesScreenState() override;

    // The row of a conversation at `now`.
    static InboxRow rowFor(const ConversationSummary &conversation, const QDateTime &now);
    // The tab badge: empty at 0 (no badge), the count up to 9, then "9+".
    Q_INVOKABLE static QString badgeText(int count);

    InboxListModel *conversations() { return &m_model; }
    QString chatsPhase() const { return m_phase; }
    QString chatsError() const { return m_error; }
    int chatCount() const { return m_chatCount; }
    int alertCount() const { return m_alertCount; }
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int index);
    bool alertsShown() const { return m_alertsShown; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // The refresh icon and the pull on "Chats": the conversations load again.
    Q_INVOKABLE void refreshChats();
    // "Mark all read" on "Alerts".
    Q_INVOKABLE void markAllRead();
    // A conversation row: its chat.
    Q_INVOKABLE void openConversation(const QString &conversationId);
    // "Browse Listings" of the empty view.
    Q_INVOKABLE void browseListings();

Q_SIGNALS:
    void chatsChanged();
    void countsChanged();
    void currentTabChanged();
    void shownChanged();

protected:
    void started() override;

private:
    void onConversations(const state::AsyncValue<QList<ConversationSummary>> &value);
    // Loads the conversations again, unless a load is on its way already.
    void reloadConversations();
    QCoro::Task<void> runMarkAlertsRead();

    InboxListModel m_model;
    QList<ConversationSummary> m_list;
    QString m_phase = QStringLiteral("loading");
    QString m_error;
    int m_chatCount = 0;
    int m_alertCount = 0;
    std::optional<int> m_lastChatValue;
    int m_currentTab = 0;
    bool m_alertsShown = false;
    bool m_shown = true;
    state::ProviderSubscription m_conversations;
    state::ProviderSubscription m_unreadChats;
    state::ProviderSubscription m_unreadAlerts;
};

} // namespace kavri::messaging

Q_DECLARE_METATYPE(kavri::messaging::InboxRow)
