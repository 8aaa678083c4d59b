pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The portfolio: one picture a page, swiped sideways; a grey block with a work icon without any.
Item {
    id: gallery

    property var images: []

    height: 260

    Rectangle {
        objectName: "galleryEmpty"
        anchors.fill: parent
        visible: gallery.images.length === 0
        color: AppContext.theme.shimmerBase

        Icon {
            anchors.centerIn: parent
            name: "work"
            size: 64
            color: AppContext.theme.mutedText
        }
    }
    ListView {
        id: pager
        objectName: "gallery"
        anchors.fill: parent
        visible: gallery.images.length > 0
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: gallery.images
        activeFocusOnTab: gallery.images.length > 1
        keyNavigationEnabled: true
        highlightMoveDuration: 200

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
}
