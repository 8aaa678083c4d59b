pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The user's listings, two a row.
PageWindow {
    id: listings

    required property PublicProfileScreenState screenState

    view: grid

    GridView {
        id: grid
        objectName: "sellerListings"

        readonly property real gap: 10
        readonly property real tileWidth: (grid.width - grid.gap) / 2

        width: parent.width
        cellWidth: grid.width / 2
        cellHeight: grid.tileWidth / 0.78 + grid.gap
        model: listings.screenState.listings

        // Each tile keeps to the outer edge of its column, the gap between the two.
        delegate: Item {
            id: cell

            required property var record
            required property int index

            width: grid.cellWidth
            height: grid.cellHeight

            PublicProfileListingTile {
                id: tileItem
                anchors.left: cell.index % 2 === 0 ? cell.left : undefined
                anchors.right: cell.index % 2 === 1 ? cell.right : undefined
                width: grid.tileWidth
                height: grid.tileWidth / 0.78
                record: cell.record
                onClicked: listings.screenState.openListing(tileItem.record.id)
            }
        }
    }
}
