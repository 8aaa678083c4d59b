pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// One offering of the question: chosen ones have an accent border and a filled check.
CreateHubTappableCard {
    id: offering

    required property var modelData
    property bool chosen: false

    objectName: "offering-" + offering.modelData.key
    width: parent ? parent.width : 0
    implicitHeight: 76
    borderColor: offering.chosen ? AppContext.theme.primary
                                 : AppContext.dark ? AppContext.theme.darkField : AppContext.theme.outlinedBorder
    borderWidth: offering.chosen ? 2 : 1.5
    Accessible.name: offering.modelData.label
    Accessible.checkable: true
    Accessible.checked: offering.chosen

    // Beside the content item, which takes no ids.
    Item {
        anchors.fill: parent

        Rectangle {
            id: badge
            objectName: "offeringIcon"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 12
            color: Qt.alpha(AppContext.theme.primary, 0.12)

            Icon {
                anchors.centerIn: parent
                name: offering.modelData.icon
                size: 22
                color: AppContext.theme.primary
            }
        }
        KavriText {
            anchors.left: badge.right
            anchors.leftMargin: 14
            anchors.right: mark.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: offering.modelData.label
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Icon {
            id: mark
            objectName: "offeringMark"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: offering.chosen ? "check_circle" : "radio_button_unchecked"
            size: 24
            color: offering.chosen ? AppContext.theme.primary : AppContext.theme.mutedText
        }
    }
}
