import QtQuick
import QtQuick.Controls
import Kavri

// A settings row: icon, title, optional subtitle, and at its end a lock when locked, else a
// chevron when the row has one. A tap always reaches the page, which decides what a visitor gets.
AbstractButton {
    id: tile

    required property SettingsEntry entry
    signal tapped()

    objectName: "row-" + tile.entry.key
    implicitHeight: label.implicitHeight
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: tile.entry.title
    Keys.onReturnPressed: tile.tapped()
    Keys.onEnterPressed: tile.tapped()
    onClicked: tile.tapped()

    background: Rectangle {
        color: tile.pressed || tile.hovered ? AppContext.theme.surfaceVariant : "transparent"

        FocusRing {
            shown: tile.visualFocus
            radius: 8
        }
    }
    Item {
        anchors.fill: parent
        SettingsRowLabel {
            id: label
            anchors.left: parent.left
            anchors.right: end.left
            anchors.verticalCenter: parent.verticalCenter
            entry: tile.entry
        }
        // Icons keep their drawing right to left, so the end slot is an item that mirrors.
        Item {
            id: end
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22

            Icon {
                objectName: "rowEnd-" + tile.entry.key
                anchors.centerIn: parent
                visible: tile.entry.locked || tile.entry.chevron
                name: tile.entry.locked ? "lock" : "chevron_right"
                size: tile.entry.locked ? 18 : 22
                color: AppContext.theme.mutedText
            }
        }
    }
}
