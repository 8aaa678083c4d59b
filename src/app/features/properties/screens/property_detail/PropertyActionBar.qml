pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// "Contact Broker", for everyone but the broker.
Rectangle {
    id: actionBar

    required property PropertyDetailScreenState screenState

    objectName: "actionBar"
    BottomActionBar.marked: true
    anchors.bottom: parent.bottom
    width: parent.width
    height: 52 + 24
    visible: !actionBar.screenState.isOwner
    color: AppContext.theme.card

    Rectangle {
        anchors.bottom: parent.top
        width: parent.width
        height: 6
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.alpha(AppContext.theme.text, AppContext.dark ? 0.3 : 0.08) }
        }
    }
    PrimaryButton {
        id: contactButton
        objectName: "contactBrokerButton"
        x: 12
        y: 12
        width: parent.width - 24
        height: 52
        text: "Contact Broker"
        onClicked: actionBar.screenState.contactBroker()
        contentItem: Item {
            implicitHeight: 20

            Row {
                anchors.centerIn: parent
                spacing: 8

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chat_bubble_outline"
                    size: 20
                    color: AppContext.theme.buttonText
                }
                Text {
                    objectName: "primaryButtonLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: contactButton.text
                    textFormat: Text.PlainText
                    color: AppContext.theme.buttonText
                    font: contactButton.font
                }
            }
        }
    }
}
