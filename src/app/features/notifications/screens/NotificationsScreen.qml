import QtQuick
import QtQuick.Controls
import Kavri

// "/notifications": the notification list under an app bar with "Mark all as read".
Page {
    id: root
    objectName: "notificationsScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    header: KavriAppBar {
        title: "Notifications"
        titleWeight: Font.Bold
        scrolledUnder: view.scrolled

        ToolButton {
            objectName: "markAllAsRead"
            height: 48
            onClicked: view.markAllAsRead()
            contentItem: KavriText {
                text: "Mark all as read"
                verticalAlignment: Text.AlignVCenter
                color: AppContext.theme.primary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    NotificationsView {
        id: view
        anchors.fill: parent
    }
}
