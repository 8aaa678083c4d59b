import QtQuick
import Kavri

// One row of a settings group: a plain tile or a switch tile, and only the kind its entry asks for.
Loader {
    id: row

    required property SettingsEntry entry
    signal tapped()
    signal switched(bool value)

    Component.onCompleted: row.setSource(row.entry.isSwitch ? "SettingsSwitchTile.qml" : "SettingsTile.qml",
                                         {entry: row.entry})

    Connections {
        target: row.item
        ignoreUnknownSignals: true
        function onTapped() { row.tapped(); }
        function onSwitched(value: bool) { row.switched(value); }
    }
}
