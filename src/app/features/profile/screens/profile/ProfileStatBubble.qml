pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// A value over a small label in a small rounded box.
Rectangle {
    id: bubble
    property string label
    property string value
    width: Math.max(64, bubbleColumn.implicitWidth + 20)
    height: bubbleColumn.implicitHeight + 10
    radius: 8
    color: AppContext.theme.card

    Column {
        id: bubbleColumn
        anchors.centerIn: parent

        KavriText {
            objectName: "statValue"
            anchors.horizontalCenter: parent.horizontalCenter
            text: bubble.value
            font.pixelSize: 15
            font.bold: true
        }
        KavriText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: bubble.label
            color: AppContext.theme.mutedText
            font.pixelSize: 11
        }
    }
}
