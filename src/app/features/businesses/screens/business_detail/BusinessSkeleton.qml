pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Loading: the header's block, the summary's block and a way back.
Item {
    id: skeleton

    required property BusinessDetailScreenState screenState

    objectName: "businessSkeleton"
    anchors.fill: parent
    visible: skeleton.screenState.phase === "loading"

    Shimmer {
        width: parent.width
        height: 220
        radius: 0
    }
    Shimmer {
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 236
        width: parent.width - 32
        height: 140
        radius: 16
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
