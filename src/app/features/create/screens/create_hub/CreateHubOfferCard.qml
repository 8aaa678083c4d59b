pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// What the signed-in seller offers, as chips, with "Edit".
KavriCard {
    id: section

    required property CreateHubScreenState screenState

    objectName: "youOfferCard"
    visible: section.screenState.chips.length > 0
    height: Math.max(offerColumn.implicitHeight, editLink.height) + 28

    StartColumn {
        id: offerColumn
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 14
        width: parent.width - 32 - editLink.width
        spacing: 8

        KavriText {
            text: "You offer"
            color: AppContext.theme.mutedText
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Flow {
            width: parent.width
            spacing: 6

            Repeater {
                model: section.screenState.chips

                Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "chip-" + chip.modelData.key
                    width: chipText.implicitWidth + 20
                    height: chipText.implicitHeight + 8
                    radius: height / 2
                    color: Qt.alpha(AppContext.theme.primary, 0.1)

                    KavriText {
                        id: chipText
                        objectName: "chipText"
                        anchors.centerIn: parent
                        text: chip.modelData.label
                        color: AppContext.theme.primary
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
    LinkText {
        id: editLink
        objectName: "editOfferings"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        padding: 8
        text: "Edit"
        onClicked: section.screenState.edit()
    }
}
