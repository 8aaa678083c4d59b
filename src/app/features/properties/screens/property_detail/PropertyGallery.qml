pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The pictures, swiped sideways, with the sponsored badge and the page counter.
Item {
    id: gallery

    required property PropertyDetailScreenState screen
    property var images: []
    property bool sponsored
    property string counter

    height: 300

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

        delegate: Item {
            id: page
            required property string modelData
            width: pager.width
            height: pager.height

            NetworkImage {
                id: picture
                objectName: "galleryImage"
                anchors.fill: parent
                source: page.modelData
            }
            // A picture that cannot be shown: grey with a large house.
            Rectangle {
                anchors.fill: parent
                visible: picture.status === RemoteImage.Error
                color: AppContext.theme.surfaceVariant

                Icon {
                    anchors.centerIn: parent
                    name: "home"
                    size: 64
                    color: AppContext.theme.mutedText
                }
            }
        }
    }
    FocusRing {
        shown: pager.activeFocus && gallery.images.length > 1
        inset: 3
        radius: 4
    }
    Rectangle {
        objectName: "gallerySponsored"
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 60
        visible: gallery.sponsored
        width: sponsoredText.implicitWidth + 16
        height: sponsoredText.implicitHeight + 6
        radius: 8
        color: AppContext.theme.primary

        KavriText {
            id: sponsoredText
            anchors.centerIn: parent
            text: "Sponsored"
            color: AppContext.theme.onDark
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
    Rectangle {
        objectName: "galleryCounter"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        visible: gallery.counter !== ""
        width: counterText.implicitWidth + 20
        height: counterText.implicitHeight + 8
        radius: height / 2
        color: Qt.alpha(AppContext.theme.darkPage, 0.55)

        KavriText {
            id: counterText
            objectName: "galleryCounterText"
            anchors.centerIn: parent
            text: gallery.counter
            color: AppContext.theme.onDark
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
