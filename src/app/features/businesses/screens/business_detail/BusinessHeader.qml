pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The header: the cover (or the gradient) that shrinks to a 56-high bar as the page scrolls.
Item {
    id: header

    required property BusinessDetailScreenState screenState
    required property Item page
    property var business
    property bool hasCover
    // How far the page has scrolled.
    property real scrollY

    objectName: "businessHeader"
    width: parent.width
    height: Math.max(56, 220 - Math.max(0, header.scrollY))
    clip: true

    // Top left to bottom right: a vertical gradient on a square turned by 45 degrees.
    Item {
        objectName: "headerGradient"
        anchors.fill: parent
        visible: !header.hasCover
        clip: true

        Rectangle {
            readonly property real side: (header.width + 220) * 1.0
            x: (header.width - side) / 2
            y: (220 - side) / 2
            width: side
            height: side
            rotation: -45
            gradient: Gradient {
                GradientStop { position: 0.15; color: header.screenState.gradientStart }
                GradientStop { position: 0.85; color: header.screenState.gradientEnd }
            }
        }
    }
    // The accent at 30% while the cover loads and when it fails.
    Rectangle {
        anchors.fill: parent
        visible: header.hasCover
        color: AppContext.theme.primary
        opacity: 0.3
    }
    NetworkImage {
        id: cover
        objectName: "headerCover"
        anchors.fill: parent
        visible: header.hasCover && status !== RemoteImage.Error
        source: header.hasCover ? header.business.coverImageUrl : ""
    }
    // Darkens the lowest 80 pixels.
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.min(80, parent.height)
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: AppContext.theme.heartBackdrop }
        }
    }
    DiscButton {
        id: headerBack
        objectName: "backButton"
        readonly property bool backControl: true
        anchors.left: parent.left
        anchors.leftMargin: 12
        y: 8
        glyph: "arrow_back"
        // The gradient and a shown cover hide the page beneath the bar; a cover still loading
        // or failed lets it through once the page scrolls under the bar.
        overPictures: !header.hasCover || cover.visible && cover.status === RemoteImage.Ready
                      || header.scrollY <= 0
        onClicked: header.screenState.back()
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 8
        spacing: 8

        DiscButton {
            objectName: "editButton"
            overPictures: headerBack.overPictures
            visible: header.screenState.isOwner
            glyph: "edit"
            onClicked: header.screenState.edit(header.page)
        }
        DiscButton {
            objectName: "shareButton"
            overPictures: headerBack.overPictures
            glyph: "share"
            onClicked: header.screenState.share()
        }
    }
}
