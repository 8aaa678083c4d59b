pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// "Similar Listings" and their row, while there are any or they load.
Column {
    id: similar

    required property ListingDetailScreenState screenState

    spacing: 16

    SectionHeader {
        x: 16
        width: parent.width - 32
        title: "Similar Listings"
    }
    Item {
        objectName: "similarArea"
        width: parent.width
        height: similar.screenState.similarState === "shown" ? 248 : similar.screenState.similarState === "loading" ? 220 : 0

        ProductRow {
            objectName: "similarRow"
            anchors.fill: parent
            visible: similar.screenState.similarState === "shown"
            model: similar.screenState.similar
        }
    }
}
