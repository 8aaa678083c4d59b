pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The conversations: placeholders, the failure, the empty view or the list.
Item {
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
            contentItem: MessagesBrowseLabel {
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

            delegate: MessagesConversationTile {
                width: list.width
                dark: chats.dark
                owner: chats.owner
            }
        }
    }
}
