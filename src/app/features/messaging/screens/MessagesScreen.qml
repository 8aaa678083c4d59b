pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kavri

// The inbox tab: "Chats" (conversations) and "Alerts" (notifications), each with its unread count.
// The app bar's action follows the tab: refresh on "Chats", "Mark all read" on "Alerts".
Page {
    id: root
    objectName: "messagesScreen"

    readonly property bool dark: AppContext.dark

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    MessagesScreenState {
        id: screenState
        currentTab: pages.currentIndex
        shown: root.visible
    }

    header: Column {
        MessagesAppBar {
            width: parent.width
            screenState: screenState
        }

        MessagesTabBar {
            id: tabs
            objectName: "inboxTabs"
            width: parent.width
            currentIndex: pages.currentIndex
            screenState: screenState
        }
    }

    SwipeView {
        id: pages
        objectName: "inboxPages"
        anchors.fill: parent
        currentIndex: tabs.currentIndex
        clip: true

        MessagesChatsPage {
            dark: root.dark
            owner: screenState
        }
        Loader {
            objectName: "alertsPage"
            active: screenState.alertsShown
            // By address: a component declared here is bound to this file and cannot be made by the loader.
            source: "qrc:/qt/qml/Kavri/features/notifications/screens/NotificationsView.qml"
        }
    }
}
