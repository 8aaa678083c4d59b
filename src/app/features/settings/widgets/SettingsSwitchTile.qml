import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kavri

// A settings row with a switch. Locked: a lock in place of the switch, and a tap on the row asks
// the page (which opens the sign-in prompt). Locked or disabled: the row is at half opacity and
// the switch shows off whatever is stored.
AbstractButton {
    id: tile

    required property SettingsEntry entry
    signal tapped()
    signal switched(bool value)

    objectName: "row-" + tile.entry.key
    implicitHeight: label.implicitHeight
    focusPolicy: Qt.StrongFocus
    Accessible.name: tile.entry.title
    Accessible.checkable: true
    Accessible.checked: tile.entry.value
    onClicked: {
        if (tile.entry.locked)
            tile.tapped();
        else if (tile.entry.enabled)
            tile.switched(!tile.entry.value);
    }

    background: Rectangle {
        color: "transparent"

        FocusRing {
            shown: tile.visualFocus
            radius: 8
        }
    }
    Item {
        anchors.fill: parent
        opacity: tile.entry.dimmed ? 0.5 : 1

        SettingsRowLabel {
            id: label
            anchors.left: parent.left
            anchors.right: end.left
            anchors.verticalCenter: parent.verticalCenter
            entry: tile.entry
        }
        Item {
            id: end
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: toggle.implicitWidth
            height: toggle.implicitHeight

            Icon {
                objectName: "rowEnd-" + tile.entry.key
                anchors.centerIn: parent
                visible: tile.entry.locked
                name: "lock"
                size: 18
                color: AppContext.theme.mutedText
            }
            Switch {
                id: toggle
                objectName: "switch-" + tile.entry.key
                anchors.centerIn: parent
                visible: !tile.entry.locked
                enabled: tile.entry.enabled
                focusPolicy: Qt.NoFocus
                Material.accent: AppContext.theme.primary
                checked: tile.entry.value
                onToggled: {
                    const wanted = toggle.checked;
                    // The switch shows what is stored, never its own click.
                    toggle.checked = Qt.binding(() => tile.entry.value);
                    tile.switched(wanted);
                }
            }
        }
    }
}
