pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// One row of a settings group: a plain tile or a switch tile, and only the kind its entry asks for.
// Both kinds are declared here, so a row builds without looking up a file or relaying signals.
Item {
    id: row

    required property SettingsEntry entry
    signal tapped()
    signal switched(bool value)

    property Item tile

    implicitHeight: row.tile ? row.tile.implicitHeight : 0
    Component.onCompleted: row.tile = (row.entry.isSwitch ? switchTile : plainTile).createObject(row) as Item

    Component {
        id: plainTile

        SettingsTile {
            width: row.width
            entry: row.entry
            onTapped: row.tapped()
        }
    }
    Component {
        id: switchTile

        SettingsSwitchTile {
            width: row.width
            entry: row.entry
            onTapped: row.tapped()
            onSwitched: value => row.switched(value)
        }
    }
}
