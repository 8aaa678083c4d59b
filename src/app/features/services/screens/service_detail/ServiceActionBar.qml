pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// "Message" and "Book Now".
Rectangle {
    id: actionBar

    required property ServiceDetailScreenState screenState
    required property Item page

    objectName: "actionBar"
    BottomActionBar.marked: true
    anchors.bottom: parent.bottom
    width: parent.width
    height: 76
    visible: actionBar.screenState.actionBarShown
    color: AppContext.theme.card

    Row {
        anchors.top: parent.top
        anchors.topMargin: 12
        x: 16
        width: parent.width - 32
        spacing: 12

        ChatOutlinedButton {
            objectName: "messageButton"
            width: (parent.width - 12) / 3
            text: "Message"
            onClicked: actionBar.screenState.openChat()
        }
        PrimaryButton {
            id: bookButton
            objectName: "bookButton"
            width: (parent.width - 12) * 2 / 3
            text: "Book Now"
            onClicked: actionBar.screenState.openBooking(actionBar.page)

            TextMetrics {
                id: bookLabel
                font: bookButton.font
                text: bookButton.text
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                x: (bookButton.width - bookLabel.width) / 2 - 26
                name: "calendar_today"
                size: 18
                color: AppContext.theme.buttonText
            }
        }
    }
}
