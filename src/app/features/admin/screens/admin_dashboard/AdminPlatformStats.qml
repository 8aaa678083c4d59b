pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Four figures in two columns, each the bold value above a grey label.
Grid {
    id: stats

    property var blocks: []
    columns: 2
    columnSpacing: 12
    rowSpacing: 12

    Repeater {
        model: stats.blocks

        FigureCard {
            id: block
            required property var modelData
            required property int index
            objectName: "statBlock" + block.index
            width: (stats.width - stats.columnSpacing) / 2
            height: 76
            value: block.modelData.value
            label: block.modelData.label
        }
    }
}
