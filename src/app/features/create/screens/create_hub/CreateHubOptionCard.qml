pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// One way of creating: the tinted icon square, the title over the subtitle, and at the end the
// "Soon" badge, an arrow (signed in) or a lock.
CreateHubTappableCard {
    id: card

    required property var modelData
    property bool signedIn: false

    objectName: "option-" + card.modelData.route
    width: parent ? parent.width : 0
    implicitHeight: 80
    borderColor: card.modelData.borderColor
    borderWidth: card.modelData.borderWidth
    Accessible.name: card.modelData.title

    // Beside the content item, which takes no ids.
    Item {
        anchors.fill: parent

        Rectangle {
            id: square
            objectName: "optionIcon"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 12
            color: Qt.alpha(card.modelData.color, 0.12)

            Icon {
                anchors.centerIn: parent
                name: card.modelData.icon
                size: 24
                color: card.modelData.color
            }
        }
        Column {
            anchors.left: square.right
            anchors.leftMargin: 14
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            KavriText {
                objectName: "optionTitle"
                width: parent.width
                text: card.modelData.title
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            KavriText {
                width: parent.width
                text: card.modelData.subtitle
                elide: Text.ElideRight
                color: Qt.alpha(AppContext.theme.text, 0.6)
                font.pixelSize: 13
            }
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: card.modelData.comingSoon ? soon.width : 16
            height: 20

            Rectangle {
                id: soon
                objectName: "optionSoon"
                visible: card.modelData.comingSoon
                anchors.verticalCenter: parent.verticalCenter
                width: soonText.implicitWidth + 16
                height: soonText.implicitHeight + 6
                radius: height / 2
                color: Qt.alpha(card.modelData.color, 0.12)

                KavriText {
                    id: soonText
                    anchors.centerIn: parent
                    text: "Soon"
                    color: card.modelData.color
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }
            Icon {
                objectName: card.signedIn ? "optionArrow" : "optionLock"
                visible: !card.modelData.comingSoon
                anchors.verticalCenter: parent.verticalCenter
                name: card.signedIn ? "arrow_forward_ios" : "lock"
                size: 16
                color: AppContext.theme.mutedText
            }
        }
    }
}
