import QtQuick
import Kavri

// A tinted box with the icon, the grey label, the bold value and a small grey sub-label.
KavriCard {
    id: card

    property string label
    property string value
    property string subLabel
    property string icon
    property color tint
    height: cardColumn.height + 32

    StartColumn {
        id: cardColumn
        x: 16
        y: 16
        width: card.width - 32
        spacing: 4

        Item {
            width: 40
            height: 40

            // The colour, faint, behind the icon.
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: card.tint
                opacity: 0.12
            }
            Icon {
                anchors.centerIn: parent
                name: card.icon
                size: 22
                color: card.tint
            }
        }
        Item {
            width: 1
            height: 4
        }
        KavriText {
            objectName: card.objectName + "Label"
            text: card.label
            font.pixelSize: 12
            color: AppContext.theme.mutedText
        }
        KavriText {
            objectName: card.objectName + "Value"
            width: cardColumn.width
            text: card.value
            elide: Text.ElideRight
            font.pixelSize: 22
            font.weight: Font.Bold
        }
        KavriText {
            objectName: card.objectName + "Sub"
            width: cardColumn.width
            text: card.subLabel
            elide: Text.ElideRight
            font.pixelSize: 11
            color: AppContext.theme.mutedText
        }
    }
}
