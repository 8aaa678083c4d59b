pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// A group of the settings page: its title in upper case above a rounded card holding the rows
// (tiles and switch tiles), with a hairline between rows.
Column {
    id: section

    required property SettingsGroup group
    // Runs a tap on a row or a move of a switch.
    signal tapped(string key)
    signal toggled(string key, bool value)

    objectName: "section-" + section.group.key
    visible: section.group.shown
    spacing: 8

    KavriText {
        objectName: "sectionTitle-" + section.group.key
        x: 4
        width: section.width - 8
        text: section.group.title.toUpperCase()
        color: AppContext.theme.mutedText
        font.pixelSize: 12
        font.weight: Font.Bold
        font.letterSpacing: 0.8
        horizontalAlignment: Text.AlignLeft
    }
    KavriCard {
        width: section.width
        height: rows.height
        clip: true

        Column {
            id: rows
            width: parent.width

            Repeater {
                model: section.group.rows

                Column {
                    id: cell

                    required property SettingsEntry modelData
                    required property int index

                    width: rows.width

                    Rectangle {
                        objectName: "rowDivider"
                        visible: cell.index > 0
                        // Inset at the start side, under the text rather than the icon.
                        anchors.left: parent.left
                        anchors.leftMargin: 60
                        anchors.right: parent.right
                        height: 1
                        color: AppContext.theme.divider
                    }
                    SettingsRow {
                        width: cell.width
                        entry: cell.modelData
                        onTapped: section.tapped(cell.modelData.key)
                        onSwitched: value => section.toggled(cell.modelData.key, value)
                    }
                }
            }
        }
    }
}
