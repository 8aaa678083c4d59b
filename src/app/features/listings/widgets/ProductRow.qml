pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// A horizontal row of product cards, built lazily as they scroll into view. The model's rows carry
// the product as "record" (a KeyedListModel over a provider).
ListView {
    id: row
    objectName: "productRow"

    property real cardWidth: 160

    implicitHeight: 248
    orientation: ListView.Horizontal
    spacing: 12
    leftMargin: 16
    rightMargin: 16
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    delegate: ProductCard {
        required property var record

        product: record
        width: row.cardWidth
        height: row.height
    }
}
