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
        KavriAppBar {
            width: parent.width
            title: "Inbox"
            titleWeight: Font.Bold
            showBack: false

            ToolButton {
                objectName: "refreshChats"
                visible: screenState.currentTab === 0
                width: 48
                height: 48
                Accessible.name: "Refresh"
                onClicked: screenState.refreshChats()
                contentItem: Icon {
                    name: "refresh"
                    size: 22
                    color: AppContext.theme.mutedText
                }
            }
            ToolButton {
                objectName: "markAllRead"
                visible: screenState.currentTab === 1
                height: 48
                onClicked: screenState.markAllRead()
                contentItem: KavriText {
                    text: "Mark all read"
                    verticalAlignment: Text.AlignVCenter
                    color: AppContext.theme.primary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }

        TabBar {
            id: tabs
            objectName: "inboxTabs"
            width: parent.width
            currentIndex: pages.currentIndex
            background: Rectangle {
                color: AppContext.theme.appBarBackground

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: AppContext.theme.divider
                }
            }

            InboxTab {
                objectName: "chatsTab"
                label: "Chats"
                badge: screenState.badgeText(screenState.chatCount)
            }
            InboxTab {
                objectName: "alertsTab"
                label: "Alerts"
                badge: screenState.badgeText(screenState.alertCount)
            }
        }
    }

    SwipeView {
        id: pages
        objectName: "inboxPages"
        anchors.fill: parent
        currentIndex: tabs.currentIndex
        clip: true

        ChatsPage {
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

    // A tab label with its red count badge (none at 0).
    component InboxTab: TabButton {
        id: tab

        property string label
        property string badge

        implicitHeight: 46
        contentItem: TabLabel {
            label: tab.label
            badge: tab.badge
            selected: tab.checked
            badgeName: tab.objectName + "Badge"
        }
    }

    // The label of a tab and its badge.
    component TabLabel: Item {
        id: tabLabel

        property string label
        property string badge
        property bool selected
        property string badgeName

        implicitWidth: labelRow.implicitWidth
        implicitHeight: labelRow.implicitHeight

        Row {
            id: labelRow
            anchors.centerIn: parent
            spacing: 6

            KavriText {
                anchors.verticalCenter: parent.verticalCenter
                text: tabLabel.label
                color: tabLabel.selected ? AppContext.theme.primary : AppContext.theme.mutedText
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Rectangle {
                objectName: tabLabel.badgeName
                visible: tabLabel.badge !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(18, badgeLabel.implicitWidth + 10)
                height: 18
                radius: 10
                color: AppContext.theme.error

                KavriText {
                    id: badgeLabel
                    objectName: tabLabel.badgeName + "Text"
                    anchors.centerIn: parent
                    text: tabLabel.badge
                    color: AppContext.theme.onError
                    font.pixelSize: 10
                    font.bold: true
                }
            }
        }
    }

    // The conversations: placeholders, the failure, the empty view or the list.
    component ChatsPage: Item {
        id: chats

        property bool dark
        property MessagesScreenState owner

        Column {
            objectName: "conversationShimmer"
            visible: chats.owner.chatsPhase === "loading"
            anchors.fill: parent
            topPadding: 8

            Repeater {
                model: 8

                Item {
                    width: chats.width
                    height: 76

                    Shimmer {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 52
                        height: 52
                        radius: 26
                    }
                    Shimmer {
                        anchors.left: parent.left
                        anchors.leftMargin: 80
                        y: 22
                        width: 120
                        height: 14
                        radius: 4
                    }
                    Shimmer {
                        anchors.left: parent.left
                        anchors.leftMargin: 80
                        y: 44
                        width: chats.width - 80 - 16
                        height: 12
                        radius: 4
                    }
                }
            }
        }

        KavriText {
            id: chatsError
            objectName: "chatsError"
            visible: chats.owner.chatsPhase === "error"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: chats.owner.chatsError

            ReloadShortcut {
                enabled: chatsError.visible
                onActivated: chats.owner.refreshChats()
            }
        }

        Column {
            objectName: "chatsEmpty"
            visible: chats.owner.chatsPhase === "empty"
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 12

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80
                height: 80
                radius: 40
                color: AppContext.theme.accentTint

                Icon {
                    anchors.centerIn: parent
                    name: "chat_bubble_outline"
                    size: 36
                    color: AppContext.theme.primary
                }
            }
            KavriText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "No conversations yet"
                color: chats.dark ? AppContext.theme.onDark : AppContext.theme.text
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            KavriText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Message a seller or service provider\nto start chatting"
                color: AppContext.theme.mutedText
                font.pixelSize: 13
            }
            Item {
                width: 1
                height: 8
            }
            AbstractButton {
                id: browse
                objectName: "browseListings"
                anchors.horizontalCenter: parent.horizontalCenter
                implicitWidth: Math.max(180, implicitContentWidth + 40)
                implicitHeight: 46
                text: "Browse Listings"
                onClicked: chats.owner.browseListings()
                Keys.onReturnPressed: browse.clicked()
                Keys.onEnterPressed: browse.clicked()
                background: Rectangle {
                    radius: 12
                    color: AppContext.theme.buttonBackground

                    FocusRing {
                        shown: browse.visualFocus
                        radius: 15
                    }
                }
                contentItem: BrowseLabel {
                    text: browse.text
                }
            }
        }

        PullToRefresh {
            objectName: "chatsRefresh"
            visible: chats.owner.chatsPhase === "list"
            anchors.fill: parent
            onRefresh: chats.owner.refreshChats()

            ListView {
                id: list
                objectName: "conversationList"
                anchors.fill: parent
                clip: true
                model: chats.owner.conversations
                // Pullable even when the rows do not fill the page.
                boundsBehavior: Flickable.DragAndOvershootBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: ConversationTile {
                    width: list.width
                    dark: chats.dark
                    owner: chats.owner
                }
            }
        }
    }

    // One conversation: avatar, name above the last message, and the age of that message.
    component ConversationTile: AbstractButton {
        id: tile

        required property var record
        required property int index
        property bool dark
        property MessagesScreenState owner

        objectName: "conversationTile"
        implicitHeight: 76
        padding: 0
        focusPolicy: Qt.StrongFocus
        Accessible.name: tile.record.name
        onClicked: tile.owner.openConversation(tile.record.conversationId)
        Keys.onReturnPressed: tile.clicked()
        Keys.onEnterPressed: tile.clicked()

        background: Rectangle {
            color: tile.hovered ? Qt.alpha(AppContext.theme.primary, 0.04) : "transparent"

            Rectangle {
                // Under the text, not under the avatar.
                visible: tile.index > 0
                anchors.left: parent.left
                anchors.leftMargin: 76
                anchors.right: parent.right
                anchors.rightMargin: 16
                height: 1
                color: AppContext.theme.divider
            }
            FocusRing {
                shown: tile.visualFocus
                radius: 4
            }
        }

        Item {
            anchors.fill: parent

            Item {
                objectName: "conversationAvatar"
                // Anchored, so a right-to-left layout mirrors the row.
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 52
                height: 52

                NetworkImage {
                    objectName: "conversationPhoto"
                    anchors.fill: parent
                    visible: tile.record.photo !== ""
                    source: tile.record.photo
                    radius: 26
                    avatar: true
                }
                Rectangle {
                    anchors.fill: parent
                    visible: tile.record.photo === ""
                    radius: 26
                    color: AppContext.theme.accentTint

                    KavriText {
                        objectName: "conversationInitial"
                        anchors.centerIn: parent
                        text: tile.record.initial
                        color: AppContext.theme.primary
                        font.pixelSize: 18
                        font.bold: true
                    }
                }
            }

            Column {
                anchors.left: parent.left
                anchors.leftMargin: 76
                anchors.verticalCenter: parent.verticalCenter
                width: tile.width - 76 - 16 - (time.visible ? time.implicitWidth + 8 : 0)
                spacing: 4

                KavriText {
                    objectName: "conversationName"
                    width: parent.width
                    userText: tile.record.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: tile.dark ? AppContext.theme.onDark : AppContext.theme.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                KavriText {
                    objectName: "conversationPreview"
                    width: parent.width
                    userText: tile.record.preview
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppContext.theme.mutedText
                    font.pixelSize: 13
                }
            }

            KavriText {
                id: time
                objectName: "conversationTime"
                visible: tile.record.time !== ""
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 18
                text: tile.record.time
                color: AppContext.theme.mutedText
                font.pixelSize: 11
            }
        }
    }

    // "Browse Listings" with its search icon.
    component BrowseLabel: Item {
        id: browseLabel

        property string text

        implicitWidth: browseRow.implicitWidth
        implicitHeight: browseRow.implicitHeight

        Row {
            id: browseRow
            anchors.centerIn: parent
            spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
            color: AppContext.theme.buttonText
        }
        KavriText {
            anchors.verticalCenter: parent.verticalCenter
            text: browseLabel.text
            color: AppContext.theme.buttonText
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        }
    }
}
