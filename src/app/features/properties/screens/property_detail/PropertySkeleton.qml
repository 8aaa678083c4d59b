pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Loading: the picture's block and three bars, with a way back.
Item {
    id: skeleton

    required property PropertyDetailScreenState screenState

    objectName: "propertySkeleton"
    anchors.fill: parent
    visible: skeleton.screenState.phase === "loading"

    Shimmer {
        width: parent.width
        height: 300
        radius: 0
    }
    StartColumn {
        x: 16
        y: 316
        width: parent.width - 32
        spacing: 12

        Shimmer {
            width: 200
            height: 32
        }
        Shimmer {
            width: parent.width
            height: 20
        }
        Shimmer {
            width: 150
            height: 20
        }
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
