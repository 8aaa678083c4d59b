pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Product grid cards in two columns (cells 0.72 as wide as high), built lazily as they scroll into
// view; rows carry "record". Inside another scrolling page, place it in a PageWindow.
GridView {
    id: grid
    objectName: "productGrid"

    property real padding: 16
    property real gap: 12

    leftMargin: grid.padding
    rightMargin: grid.padding
    cellWidth: Math.floor((grid.width - 2 * grid.padding) / 2)
    cellHeight: Math.round(grid.cellWidth / 0.72)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    delegate: Item {
        id: cell

        required property var record

        width: grid.cellWidth
        height: grid.cellHeight

        ProductGridCard {
            x: grid.gap / 2
            y: grid.gap / 2
            width: cell.width - grid.gap
            height: cell.height - grid.gap
            product: cell.record
        }
    }
}
