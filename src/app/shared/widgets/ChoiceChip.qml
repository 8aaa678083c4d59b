import QtQuick
import QtQuick.Controls
import Kavri

// A rounded pill that is filled with the accent colour while chosen.
AbstractButton {
    id: chip

    property bool selected: false
    property color idleFill
    property color idleBorder
    property color idleText

    implicitHeight: 34
    implicitWidth: chip.implicitContentWidth + 28
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    background: Rectangle {
        radius: height / 2
        color: chip.selected ? AppContext.theme.primary : chip.idleFill
        border.width: 1
        border.color: chip.selected ? AppContext.theme.primary : chip.idleBorder

        Behavior on color {
            ColorAnimation { duration: 180 }
        }
        Behavior on border.color {
            ColorAnimation { duration: 180 }
        }
        FocusRing {
            shown: chip.visualFocus
            radius: height / 2
        }
    }
    contentItem: KavriText {
        text: chip.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: chip.selected ? AppContext.theme.onPrimary : chip.idleText
        font.pixelSize: 13
        font.weight: Font.Medium

        Behavior on color {
            ColorAnimation { duration: 180 }
        }
    }
}
