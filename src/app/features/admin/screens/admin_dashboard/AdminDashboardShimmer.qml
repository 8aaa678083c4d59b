pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Placeholders shaped like the content: a grid of four tiles, then two blocks side by side.
Item {
    id: shimmer

    Column {
        x: 16
        y: 16
        width: shimmer.width - 32
        spacing: 16

        Grid {
            id: shimmerGrid
            width: parent.width
            columns: 2
            columnSpacing: 12
            rowSpacing: 12
            Repeater {
                model: 4
                Shimmer {
                    width: (shimmerGrid.width - shimmerGrid.columnSpacing) / 2
                    height: 120
                    radius: 16
                }
            }
        }
        Row {
            id: shimmerRow
            width: parent.width
            spacing: 12
            Repeater {
                model: 2
                Shimmer {
                    width: (shimmerRow.width - shimmerRow.spacing) / 2
                    height: 100
                    radius: 16
                }
            }
        }
    }
}
