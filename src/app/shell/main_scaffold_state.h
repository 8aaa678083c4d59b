#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "features/notifications/models/notification_model.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::shell {

// The tab shell's state: the selected item (from the location's path), the translated labels, the
// inbox badge count, and the banner for a new unread notification.
class MainScaffoldState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QStringList labels READ labels NOTIFY labelsChanged)
    Q_PROPERTY(int inboxCount READ inboxCount NOTIFY inboxCountChanged)
public:
    static constexpr int kTabCount = 5;

    explicit MainScaffoldState(QObject *parent = nullptr);
    explicit MainScaffoldState(ui::AppContext &context, QObject *parent = nullptr);
    ~MainScaffoldState() override;

    // The item for a path (query left off): the five tab paths, anything else the first.
    static int locationIndex(const QString &path);
    static QString tabLocation(int index);
    // What the badge shows for a count: nothing at 0 or less, the number up to 9, then "9+".
    Q_INVOKABLE QString badgeText(int count) const { return badgeTextFor(count); }
    static QString badgeTextFor(int count);

    // Where the count badge sits on an icon, in the icon's coordinates: a pill at least 16 wide and
    // high around its text (2 of padding each side), 4 above the icon, its right edge 6 beyond the
    // icon's.
    Q_INVOKABLE QRectF badgeRect(QSizeF iconSize, QSizeF textSize) const { return badgeRectFor(iconSize, textSize); }
    static QRectF badgeRectFor(QSizeF iconSize, QSizeF textSize);

    // The icon of an item, in its selected or unselected form.
    Q_INVOKABLE QString iconFor(int index, bool selected) const { return iconOf(index, selected); }
    static QString iconOf(int index, bool selected);

    int selectedIndex() const;
    QStringList labels() const;
    int inboxCount() const;

    // A tap on an item: goes to its location.
    Q_INVOKABLE void select(int index);

Q_SIGNALS:
    void selectedIndexChanged();
    void labelsChanged();
    void inboxCountChanged();

protected:
    void started() override;

private:
    void onLatestNotification(const std::optional<notifications::NotificationModel> *previous,
                              const std::optional<notifications::NotificationModel> &next);
    void setCounts(int chats, int notes);

    state::ProviderSubscription m_translate;
    state::ProviderSubscription m_unreadChats;
    state::ProviderSubscription m_unreadNotifications;
    state::ProviderSubscription m_latest;
    // The counters' last values, kept from their notifications: the badge's binding reads these and
    // never the providers, whose rebuild (another account) would notify during that read.
    int m_chatCount = 0;
    int m_noteCount = 0;
    // The user whose newest notification the banner compares against; another user starts afresh.
    std::optional<QString> m_latestUser;
};

} // namespace kavri::shell
