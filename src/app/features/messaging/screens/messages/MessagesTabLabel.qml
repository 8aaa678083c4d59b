pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The label of a tab and its badge.
Item {
    id: tabLabel

    property string label
    property string badge
    property bool selected
    property string badgeName

    implicitWidth: labelRow.implicitWidth
    implicitHeight: labelRow.implicitHeight

    Row {
        id: labelRow
        anchors.centerIn: parent
        spacing: 6

        KavriText {
            anchors.verticalCenter: parent.verticalCenter
            text: tabLabel.label
            color: tabLabel.selected ? AppContext.theme.primary : AppContext.theme.mutedText
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Rectangle {
            objectName: tabLabel.badgeName
            visible: tabLabel.badge !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(18, badgeLabel.implicitWidth + 10)
            height: 18
            radius: 10
            color: AppContext.theme.error

            KavriText {
                id: badgeLabel
                objectName: tabLabel.badgeName + "Text"
                anchors.centerIn: parent
                text: tabLabel.badge
                color: AppContext.theme.onError
                font.pixelSize: 10
                font.bold: true
            }
        }
    }
}
