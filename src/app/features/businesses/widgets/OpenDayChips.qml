pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// MON to SUN, each selected while that day is open; a tap opens or closes the day.
Flow {
    id: chips

    required property BusinessExtrasForm form

    spacing: 6

    Repeater {
        model: chips.form.dayKeys

        Rectangle {
            id: chip
            required property string modelData
            readonly property bool selected: chips.form.dayOpen[chip.modelData] === true

            objectName: "dayChip_" + chip.modelData
            width: label.implicitWidth + 24
            height: 32
            radius: 8
            color: chip.selected ? AppContext.theme.accentTint : "transparent"
            border.width: 1
            border.color: chip.selected ? AppContext.theme.primary : AppContext.theme.outlinedBorder

            Row {
                anchors.centerIn: parent
                spacing: 4
                Icon {
                    visible: chip.selected
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 12
                    color: AppContext.theme.primary
                }
                KavriText {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.toUpperCase()
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: chip.selected ? AppContext.theme.primary : AppContext.theme.text
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: chips.form.toggleDay(chip.modelData)
            }
        }
    }
}
