import QtQuick
import Kavri

// The bold value above a muted label.
Column {
    id: mini

    property string label
    property string value
    spacing: 4

    KavriText {
        objectName: mini.objectName + "Value"
        anchors.horizontalCenter: parent.horizontalCenter
        text: mini.value
        font.pixelSize: 18
        font.weight: Font.Bold
    }
    KavriText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: mini.label
        font.pixelSize: 12
        color: AppContext.theme.mutedText
    }
}
