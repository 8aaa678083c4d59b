pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// A horizontal row of service cards, built lazily as they scroll into view; rows carry "record".
ListView {
    id: row
    objectName: "serviceRow"

    implicitHeight: 188
    orientation: ListView.Horizontal
    spacing: 12
    leftMargin: 16
    rightMargin: 16
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    delegate: ServiceCard {
        required property var record

        service: record
        width: 180
        height: row.height
    }
}
