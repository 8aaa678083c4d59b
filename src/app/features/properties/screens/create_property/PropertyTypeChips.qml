pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The property types, one chip each with its icon; the chosen one filled.
Flow {
    id: chips

    required property CreatePropertyScreenState screenState
    required property bool dark

    objectName: "typeChips"
    spacing: 8

    Repeater {
        model: chips.screenState.typeOptions

        AbstractButton {
            id: chip
            required property var modelData
            readonly property bool selected: chips.screenState.propertyType === chip.modelData.value
            readonly property color idleTone: AppContext.theme.mutedText
            objectName: "typeChip_" + chip.modelData.value
            implicitHeight: 38
            implicitWidth: chip.implicitContentWidth + 28
            leftPadding: 14
            rightPadding: 14
            focusPolicy: Qt.StrongFocus
            Accessible.name: chip.modelData.label
            Keys.onReturnPressed: chip.clicked()
            Keys.onEnterPressed: chip.clicked()
            onClicked: chips.screenState.setType(chip.modelData.value)
            background: Rectangle {
                radius: 12
                color: chip.selected ? AppContext.theme.primary
                                     : (chips.dark ? chips.screenState.chipFillDark : chips.screenState.chipFillLight)
                border.width: 1
                border.color: chip.selected ? AppContext.theme.primary
                                            : (chips.dark ? chips.screenState.chipBorderDark : chips.screenState.chipBorderLight)
                Behavior on color {
                    ColorAnimation { duration: 180 }
                }
                Behavior on border.color {
                    ColorAnimation { duration: 180 }
                }
                FocusRing {
                    shown: chip.visualFocus
                    radius: 14
                }
            }
            contentItem: Row {
                spacing: 6

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.modelData.icon
                    size: 18
                    color: chip.selected ? AppContext.theme.onDark : chip.idleTone
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.label
                    color: chip.selected ? AppContext.theme.onDark : chip.idleTone
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
            }
        }
    }
}
