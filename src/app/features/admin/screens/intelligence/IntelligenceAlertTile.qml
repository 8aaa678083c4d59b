import QtQuick
import QtQuick.Controls
import Kavri

// One open alert: a bar in its severity's colour, title, body on two lines at most, "Resolve".
Rectangle {
    id: tile

    required property string alertId
    required property string title
    required property string body
    required property color barColor
    signal resolve(string alertId)
    height: Math.max(tileText.height, resolveButton.height) + 24
    radius: 12
    color: AppContext.theme.surface
    clip: true

    Rectangle {
        objectName: tile.objectName + "Bar"
        anchors.left: parent.left
        width: 3
        height: tile.height
        color: tile.barColor
    }
    Column {
        id: tileText
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: tile.width - 16 - resolveButton.width - 8
        spacing: 2

        KavriText {
            objectName: tile.objectName + "Title"
            width: parent.width
            text: tile.title
            wrapMode: Text.Wrap
            font.weight: Font.DemiBold
        }
        KavriText {
            objectName: tile.objectName + "Body"
            width: parent.width
            visible: tile.body !== ""
            text: tile.body
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 13
            color: AppContext.theme.mutedText
        }
    }
    Button {
        id: resolveButton
        objectName: tile.objectName + "Resolve"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        flat: true
        // A text button in the accent colour.
        highlighted: true
        text: "Resolve"
        onClicked: tile.resolve(tile.alertId)
    }
}
