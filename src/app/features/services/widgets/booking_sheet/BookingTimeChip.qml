import QtQuick
import QtQuick.Controls
import Kavri

// A label chip of the time row.
AbstractButton {
    id: chip

    property bool chosen

    height: 36
    width: chip.implicitContentWidth + 32
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    background: Rectangle {
        radius: 18
        color: chip.chosen ? AppContext.theme.primary : AppContext.theme.inputFill
        border.width: chip.chosen ? 0 : 1
        border.color: AppContext.theme.outlinedBorder
        Behavior on color { ColorAnimation { duration: 150 } }

        FocusRing {
            shown: chip.visualFocus
            radius: 20
        }
    }
    contentItem: KavriText {
        text: chip.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: chip.chosen ? AppContext.theme.onPrimary : AppContext.theme.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
