import QtQuick
import Kavri

// One figure of a card: the value in the accent colour above a small grey label.
Column {
    id: mini

    property string label
    property string value

    spacing: 2

    KavriText {
        objectName: mini.objectName + "Value"
        width: mini.width
        horizontalAlignment: Text.AlignHCenter
        text: mini.value
        elide: Text.ElideRight
        color: AppContext.theme.primary
        font.pixelSize: 15
        font.weight: Font.Bold
    }
    KavriText {
        width: mini.width
        horizontalAlignment: Text.AlignHCenter
        text: mini.label
        color: AppContext.theme.mutedText
        font.pixelSize: 11
    }
}
