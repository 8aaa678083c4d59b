pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Call, message and the website.
Row {
    id: actions

    required property BusinessDetailScreenState screenState

    objectName: "businessActions"
    x: 16
    width: parent.width - 32
    spacing: 10

    readonly property real shared: actions.width - (websiteButton.visible ? websiteButton.width + 10 : 0)

    OutlinedButton {
        objectName: "callButton"
        visible: actions.screenState.callShown
        width: (actions.shared - 10) / 2
        text: "Call"
        labelColor: AppContext.theme.success
        borderColor: AppContext.theme.success
        onClicked: actions.screenState.call()
        contentItem: Item {
            implicitHeight: 20

            Row {
                anchors.centerIn: parent
                spacing: 8

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "phone"
                    size: 18
                    color: AppContext.theme.success
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Call"
                    color: AppContext.theme.success
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    PrimaryButton {
        id: messageButton
        objectName: "messageButton"
        width: actions.screenState.callShown ? (actions.shared - 10) / 2 : actions.shared
        text: "Message"
        onClicked: actions.screenState.message()
        contentItem: Item {
            implicitHeight: 20

            Row {
                anchors.centerIn: parent
                spacing: 8

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chat"
                    size: 18
                    color: AppContext.theme.buttonText
                }
                Text {
                    objectName: "primaryButtonLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: messageButton.text
                    textFormat: Text.PlainText
                    color: AppContext.theme.buttonText
                    font: messageButton.font
                }
            }
        }
    }
    OutlinedButton {
        id: websiteButton
        objectName: "websiteButton"
        visible: actions.screenState.websiteShown
        width: 56
        labelColor: AppContext.theme.primary
        borderColor: AppContext.theme.primary
        Accessible.name: "Website"
        onClicked: actions.screenState.openWebsite()
        contentItem: Item {
            implicitHeight: 20

            Icon {
                anchors.centerIn: parent
                name: "open_in_new"
                size: 20
                color: AppContext.theme.primary
            }
        }
    }
}
