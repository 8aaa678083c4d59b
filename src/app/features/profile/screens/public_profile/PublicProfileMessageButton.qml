import QtQuick
import QtQuick.Controls
import Kavri

// "Message": the accent button with the white chat bubble.
AbstractButton {
    id: messageButton
    objectName: "messageButton"

    height: 44
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: messageButton.clicked()
    Keys.onEnterPressed: messageButton.clicked()
    background: Rectangle {
        radius: AppContext.theme.buttonRadius
        color: AppContext.theme.primary

        FocusRing {
            shown: messageButton.visualFocus
            radius: AppContext.theme.buttonRadius + 3
        }
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 8

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chat_bubble"
                size: 18
                color: AppContext.theme.onPrimary
            }
            KavriText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Message"
                color: AppContext.theme.onPrimary
                font.pixelSize: 15
                font.bold: true
            }
        }
    }
}
