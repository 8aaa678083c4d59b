import QtQuick
import QtQuick.Controls
import Kavri

// A chip of the filter row: accent and white text when chosen, else the card colour with a
// thin grey border.
AbstractButton {
    id: chip

    property bool selected: false

    implicitHeight: 36
    implicitWidth: chip.contentItem.implicitWidth + 32
    background: Rectangle {
        radius: chip.height / 2
        color: chip.selected ? AppContext.theme.primary : AppContext.theme.card
        border.width: chip.selected ? 0 : 1
        border.color: AppContext.theme.outlinedBorder

        FocusRing {
            shown: chip.visualFocus
            radius: chip.height / 2 + 3
        }
    }
    contentItem: KavriText {
        text: chip.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: chip.selected ? AppContext.theme.onPrimary : AppContext.theme.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
