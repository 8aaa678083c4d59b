import QtQuick
import QtQuick.Controls
import Kavri

// "Chats" and "Alerts", each with its unread count.
TabBar {
    id: bar

    required property MessagesScreenState screenState

    background: Rectangle {
        color: AppContext.theme.appBarBackground

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppContext.theme.divider
        }
    }

    MessagesInboxTab {
        objectName: "chatsTab"
        label: "Chats"
        badge: bar.screenState.badgeText(bar.screenState.chatCount)
    }
    MessagesInboxTab {
        objectName: "alertsTab"
        label: "Alerts"
        badge: bar.screenState.badgeText(bar.screenState.alertCount)
    }
}
