import QtQuick
import QtQuick.Controls
import Kavri

// "Inbox", with the tab's action: refresh on "Chats", "Mark all read" on "Alerts".
KavriAppBar {
    id: bar

    required property MessagesScreenState screenState

    title: "Inbox"
    titleWeight: Font.Bold
    showBack: false

    ToolButton {
        objectName: "refreshChats"
        visible: bar.screenState.currentTab === 0
        width: 48
        height: 48
        Accessible.name: "Refresh"
        onClicked: bar.screenState.refreshChats()
        contentItem: Icon {
            name: "refresh"
            size: 22
            color: AppContext.theme.mutedText
        }
    }
    ToolButton {
        objectName: "markAllRead"
        visible: bar.screenState.currentTab === 1
        height: 48
        onClicked: bar.screenState.markAllRead()
        contentItem: KavriText {
            text: "Mark all read"
            verticalAlignment: Text.AlignVCenter
            color: AppContext.theme.primary
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
