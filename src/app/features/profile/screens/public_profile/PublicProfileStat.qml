import QtQuick
import Kavri

// A bold value over a small muted label.
Column {
    id: stat

    property string value
    property string label

    spacing: 2

    KavriText {
        objectName: "statValue"
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.value
        font.pixelSize: 17
        font.bold: true
    }
    KavriText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.label
        color: AppContext.theme.mutedText
        font.pixelSize: 12
    }
}
