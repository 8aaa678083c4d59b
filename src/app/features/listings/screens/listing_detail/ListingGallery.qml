pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The pictures, swiped sideways, with the badge and the dots.
Item {
    id: gallery

    required property ListingDetailScreenState screen
    property var images: []
    property string badge
    property bool sponsored

    height: 320

    ListView {
        id: pager
        objectName: "gallery"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: gallery.images
        currentIndex: gallery.screen.currentImage
        onCurrentIndexChanged: gallery.screen.currentImage = pager.currentIndex
        // Dragged with the mouse, or Tab to it and Left / Right.
        activeFocusOnTab: gallery.images.length > 1
        keyNavigationEnabled: true
        highlightMoveDuration: 200
        // The view's own highlight takes a new picture size at once: growing at its usual pace,
        // its start moves in a mirrored view and the pictures would slide after it.
        highlightResizeVelocity: -1

        delegate: NetworkImage {
            required property string modelData
            objectName: "galleryImage"
            width: pager.width
            height: pager.height
            source: modelData
        }
    }
    FocusRing {
        shown: pager.activeFocus && gallery.images.length > 1
        inset: 3
        radius: 4
    }
    ListingChip {
        objectName: "galleryBadge"
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 64
        visible: gallery.badge !== ""
        label: gallery.badge
        tone: AppContext.theme.onDark
        fill: gallery.sponsored ? AppContext.theme.primary : AppContext.theme.success
        fillOpacity: 1
    }
    Row {
        objectName: "galleryDots"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 6
        visible: gallery.images.length > 1

        Repeater {
            model: gallery.images.length

            Rectangle {
                id: dot
                required property int index
                readonly property bool current: index === gallery.screen.currentImage
                objectName: "galleryDot" + index
                width: current ? 20 : 8
                height: 8
                radius: 4
                color: AppContext.theme.onDark
                opacity: current ? 1 : 0.5
                Behavior on width { NumberAnimation { duration: 200 } }

                // A click on a dot shows its picture.
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    cursorShape: Qt.PointingHandCursor
                    onClicked: gallery.screen.currentImage = dot.index
                }
            }
        }
    }
}
