import QtQuick
import Kavri

// A tinted icon box, the value large and bold in the accent colour, the label below.
Rectangle {
    id: stat

    property string label
    property string value
    property string icon
    property color accent
    height: 116
    radius: 16
    color: AppContext.theme.surface

    StartColumn {
        x: 12
        y: 12
        width: stat.width - 24
        spacing: 6

        Item {
            width: 34
            height: 34

            // The colour, faint, behind the icon.
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: stat.accent
                opacity: 0.12
            }
            Icon {
                anchors.centerIn: parent
                name: stat.icon
                size: 18
                color: stat.accent
            }
        }
        KavriText {
            objectName: stat.objectName + "Value"
            width: parent.width
            text: stat.value
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.Bold
            color: stat.accent
        }
        KavriText {
            text: stat.label
            font.pixelSize: 12
            color: AppContext.theme.mutedText
        }
    }
}
