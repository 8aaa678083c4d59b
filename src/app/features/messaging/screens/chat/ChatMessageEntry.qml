pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// One message with the day separator above it and its time (and receipt) below.
Column {
    id: entry

    required property int index
    required property string messageId
    required property string content
    required property bool own
    required property bool isImage
    required property string attachmentPath
    required property bool padded
    required property string status
    required property string separator
    required property string time
    required property string receipt
    required property real listWidth
    required property Item page
    required property ChatScreenState chat

    objectName: "chatEntry_" + entry.messageId
    spacing: 2

    Item {
        objectName: "chatSeparator"
        visible: entry.separator !== ""
        width: entry.width
        height: entry.separator !== "" ? 32 : 0

        Rectangle {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: separatorLabel.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            height: 1
            color: AppContext.theme.divider
        }
        KavriText {
            id: separatorLabel
            objectName: "chatSeparatorLabel"
            anchors.centerIn: parent
            text: entry.separator
            color: AppContext.theme.mutedText
            font.pixelSize: 11
        }
        Rectangle {
            anchors.left: separatorLabel.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            height: 1
            color: AppContext.theme.divider
        }
    }

    Item {
        width: entry.width
        height: bubble.height

        Rectangle {
            id: bubble
            objectName: "chatBubble"
            readonly property real maxWidth: entry.listWidth * 0.72
            readonly property bool picture: entry.isImage
            // Own messages at the end side, the other's at the start (mirrored right to left).
            x: entry.own !== AppContext.rightToLeft ? parent.width - width - 12 : 12
            width: bubble.picture ? 220 : Math.min(bodyText.implicitWidth + bubble.hPad * 2, bubble.maxWidth)
            height: bubble.picture ? 160 : bodyText.height + bubble.vPad * 2
            readonly property real hPad: entry.padded ? 14 : 0
            readonly property real vPad: entry.padded ? 10 : 0
            radius: 16
            color: entry.own ? AppContext.theme.primary : AppContext.theme.card
            border.width: entry.own || AppContext.dark ? 0 : 1
            border.color: AppContext.theme.divider

            // The lower corner on the sender's side is nearly square.
            Rectangle {
                width: 16
                height: 16
                visible: !bubble.picture
                x: entry.own !== AppContext.rightToLeft ? bubble.width - width : 0
                y: bubble.height - height
                radius: 4
                color: bubble.color
            }

            KavriText {
                id: bodyText
                objectName: "chatBubbleText"
                visible: !bubble.picture
                x: bubble.hPad
                y: bubble.vPad
                width: Math.min(implicitWidth, bubble.maxWidth - bubble.hPad * 2)
                userText: entry.content
                wrapMode: Text.Wrap
                font.pixelSize: 14
                lineHeight: 1.4
                color: entry.own ? AppContext.theme.onPrimary : AppContext.theme.text
            }

            // Resolves its link only for a picture message.
            ChatImage {
                visible: bubble.picture
                anchors.fill: parent
                path: entry.isImage ? entry.attachmentPath : ""
            }

            MouseArea {
                objectName: "chatBubbleArea"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onPressAndHold: entry.chat.showDeleteMenu(entry.messageId, entry.page)
                onClicked: function(mouse) {
                    if (mouse.button === Qt.RightButton)
                        entry.chat.showDeleteMenu(entry.messageId, entry.page);
                }
            }
        }
    }

    Item {
        width: entry.width
        height: metaRow.height

        Row {
            id: metaRow
            objectName: "chatMeta"
            x: entry.own !== AppContext.rightToLeft ? parent.width - width - 14 : 14
            spacing: 4

            KavriText {
                objectName: "chatTime"
                anchors.verticalCenter: parent.verticalCenter
                text: entry.time
                color: AppContext.theme.mutedText
                font.pixelSize: 10
            }
            Icon {
                objectName: "chatStatusIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.own
                name: entry.status === "read" || entry.status === "delivered" ? "done_all" : "done"
                size: 14
                color: entry.status === "read" ? AppContext.theme.primary : AppContext.theme.mutedText
            }
            KavriText {
                objectName: "chatReceipt"
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.receipt !== ""
                text: entry.receipt
                color: entry.status === "read" ? AppContext.theme.primary : AppContext.theme.mutedText
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
    }
    Item {
        width: 1
        height: 4
    }
}
