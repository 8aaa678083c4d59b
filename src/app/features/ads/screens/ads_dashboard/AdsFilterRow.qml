pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The filter chips in one strip that scrolls sideways.
Flickable {
    id: filterRow

    required property AdsDashboardScreenState screenState

    objectName: "adFilterRow"
    height: 36
    contentWidth: chips.implicitWidth
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chips
        // At least as wide as the strip, so a right-to-left layout starts the chips at the right.
        width: Math.max(chips.implicitWidth, filterRow.width)
        spacing: 8

        Repeater {
            model: [
                { key: "all", label: "All" },
                { key: "active", label: "Active" },
                { key: "paused", label: "Paused" },
                { key: "completed", label: "Completed" }
            ]

            AdFilterChip {
                required property var modelData
                objectName: "filter-" + modelData.key
                text: modelData.label
                selected: filterRow.screenState.filter === modelData.key
                onClicked: filterRow.screenState.filter = modelData.key
            }
        }
    }
}
