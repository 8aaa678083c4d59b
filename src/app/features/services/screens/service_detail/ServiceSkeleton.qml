pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Loading: grey blocks where the gallery and the cards will be, and a way back.
Item {
    id: skeleton

    required property ServiceDetailScreenState screenState

    objectName: "serviceSkeleton"
    anchors.fill: parent
    visible: skeleton.screenState.phase === "loading"

    Shimmer {
        width: parent.width
        height: 260
        radius: 0
    }
    Column {
        x: 16
        y: 276
        width: parent.width - 32
        spacing: 12

        Shimmer { width: parent.width; height: 60; radius: 12 }
        Shimmer { width: parent.width; height: 80; radius: 12 }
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
