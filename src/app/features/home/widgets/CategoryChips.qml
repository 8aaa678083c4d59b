pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kavri

// "All" and one chip per product category; the chosen one filled with the accent colour.
ListView {
    id: chips
    objectName: "categoryChips"

    implicitHeight: 44
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: chipsState.chips

    CategoryChipsState {
        id: chipsState
    }

    delegate: AbstractButton {
        id: chip

        required property int index
        required property var modelData
        readonly property bool chosen: chip.modelData.selected

        objectName: "categoryChip" + chip.index
        text: chip.modelData.label
        height: 36
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        leftPadding: 16
        rightPadding: 16
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: chip.clicked()
        onClicked: chipsState.choose(chip.index)

        contentItem: KavriText {
            objectName: "categoryChipLabel"
            text: chip.text
            color: chip.chosen ? AppContext.theme.onPrimary : AppContext.theme.mutedText
            font.pixelSize: 13
            font.weight: chip.chosen ? Font.DemiBold : Font.Medium
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: height / 2
            color: chip.chosen ? AppContext.theme.primary : AppContext.theme.card
            border.color: chip.chosen ? AppContext.theme.primary : AppContext.theme.divider
            Behavior on color {
                ColorAnimation { duration: 200 }
            }

            FocusRing {
                shown: chip.visualFocus
                radius: parent.radius + 3
            }
        }
    }
}
