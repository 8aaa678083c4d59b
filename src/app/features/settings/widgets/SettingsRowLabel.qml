import QtQuick
import Kavri

// What every settings row starts with: the tinted icon, then the title and the optional one-line
// subtitle cut with an ellipsis.
Item {
    id: label

    required property SettingsEntry entry

    implicitHeight: Math.max(56, texts.implicitHeight + 20)

    Item {
        id: badge
        objectName: "rowIcon-" + label.entry.key
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: label.entry.accent
            opacity: 0.14
        }
        Icon {
            anchors.centerIn: parent
            name: label.entry.icon
            size: 20
            color: label.entry.accent
        }
    }
    Column {
        id: texts
        anchors.left: badge.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        KavriText {
            objectName: "rowTitle-" + label.entry.key
            width: texts.width
            text: label.entry.title
            font.pixelSize: 15
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        KavriText {
            objectName: "rowSubtitle-" + label.entry.key
            visible: label.entry.subtitle.length > 0
            width: texts.width
            text: label.entry.subtitle
            color: AppContext.theme.mutedText
            font.pixelSize: 13
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
}
