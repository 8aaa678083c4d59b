pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Loading: grey blocks where the gallery, price, title and facts will be, and a way back.
Item {
    id: skeleton

    required property ListingDetailScreenState screenState
    required property Item page

    objectName: "listingSkeleton"
    anchors.fill: parent
    visible: skeleton.screenState.phase === "loading"

    Shimmer {
        width: parent.width
        height: 320
        radius: 0
    }
    StartColumn {
        x: 16
        y: 336
        spacing: 12

        Shimmer { width: 140; height: 28 }
        Shimmer { width: skeleton.page.width - 32; height: 20 }
        Shimmer { width: 200; height: 14 }
    }
    DiscButton {
        objectName: "skeletonBackButton"
        readonly property bool backControl: true
        anchors.left: parent.left
        anchors.leftMargin: 12
        y: 12
        glyph: "arrow_back"
        onClicked: skeleton.screenState.back()
    }
}
