pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The back button, then the other user's picture and name (with "typing...") opening their profile.
Rectangle {
    id: bar

    required property ChatScreenState screenState
    // The hairline under the bar shows once the messages scroll beneath it.
    required property Flickable view

    objectName: "chatAppBar"
    implicitHeight: 56
    color: AppContext.theme.appBarBackground

    ToolButton {
        id: backButton
        objectName: "chatBack"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        Accessible.name: "Back"
        readonly property bool backControl: true
        contentItem: Icon {
            name: "arrow_back"
            size: 24
            color: AppContext.theme.appBarForeground
        }
        onClicked: AppContext.router.pop()
    }

    Item {
        id: titleArea
        objectName: "chatTitle"
        anchors.left: backButton.right
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 48
        Accessible.role: Accessible.Button
        Accessible.name: bar.screenState.otherUserName

        TapHandler {
            onTapped: bar.screenState.openProfile()
        }

        Row {
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            InitialAvatar {
                objectName: "chatAvatar"
                width: 36
                height: 36
                anchors.verticalCenter: parent.verticalCenter
                photo: bar.screenState.otherUserPhoto
                initial: bar.screenState.avatarInitial
                initialSize: 16
                photoName: "chatAvatarPhoto"
                initialName: "chatAvatarInitial"
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: titleArea.width - 4 - 36 - 10

                KavriText {
                    objectName: "chatName"
                    width: parent.width
                    userText: bar.screenState.otherUserName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppContext.theme.appBarForeground
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                KavriText {
                    objectName: "chatTypingLine"
                    visible: bar.screenState.typing
                    text: "typing..."
                    color: AppContext.theme.primary
                    font.pixelSize: 12
                    font.italic: true
                }
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.bottom
        height: 1
        visible: bar.view.contentY > bar.view.originY
        color: AppContext.theme.appBarHairline
    }
}
