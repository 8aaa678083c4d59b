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
                // Material's handle casts its shadow through an offscreen layer and a blur for each
                // switch; this one is flat, in the same colours and at the same places.
                indicator: Item {
                    x: toggle.leftPadding + (toggle.availableWidth - width) / 2
                    y: toggle.topPadding + (toggle.availableHeight - height) / 2
                    implicitWidth: 38
                    implicitHeight: 32

                    Rectangle {
                        width: parent.width
                        height: 14
                        radius: height / 2
                        y: (parent.height - height) / 2
                        color: !toggle.enabled ? toggle.Material.switchDisabledTrackColor
                             : toggle.checked ? toggle.Material.switchCheckedTrackColor
                             : toggle.Material.switchUncheckedTrackColor
                    }
                    Rectangle {
                        objectName: "switchHandle"
                        x: Math.max(0, Math.min(parent.width - width, toggle.visualPosition * parent.width - width / 2))
                        y: (parent.height - height) / 2
                        width: 20
                        height: 20
                        radius: width / 2
                        color: !toggle.enabled ? toggle.Material.switchDisabledHandleColor
                             : toggle.checked ? toggle.Material.switchCheckedHandleColor
                             : toggle.Material.switchUncheckedHandleColor
                        // A hairline in place of the shadow keeps a light handle apart from the card.
                        border.width: 1
                        border.color: AppContext.theme.divider

                        Behavior on x {
                            enabled: !toggle.pressed
                            SmoothedAnimation { duration: 300 }
                        }
                    }
                }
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
