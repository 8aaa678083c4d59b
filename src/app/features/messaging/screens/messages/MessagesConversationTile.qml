pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// One conversation: avatar, name above the last message, and the age of that message.
AbstractButton {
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

        InitialAvatar {
            objectName: "conversationAvatar"
            // Anchored, so a right-to-left layout mirrors the row.
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 52
            height: 52
            photo: tile.record.photo
            initial: tile.record.initial
            initialSize: 18
            photoName: "conversationPhoto"
            initialName: "conversationInitial"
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
