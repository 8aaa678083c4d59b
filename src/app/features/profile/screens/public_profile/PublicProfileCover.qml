import QtQuick
import Kavri

// The cover picture, 130 high, or the 90-high gradient without one; corners of 16.
Item {
    id: cover
    objectName: "sellerCover"

    property string pictureUrl
    property color gradientStart
    property color gradientEnd
    readonly property bool hasPicture: cover.pictureUrl !== ""

    height: cover.hasPicture ? 130 : 90

    Rectangle {
        objectName: "sellerCoverGradient"
        anchors.fill: parent
        visible: !cover.hasPicture
        radius: 16
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: cover.gradientStart }
            GradientStop { position: 1; color: cover.gradientEnd }
        }
    }
    NetworkImage {
        objectName: "sellerCoverPicture"
        anchors.fill: parent
        visible: cover.hasPicture
        cached: false
        radius: 16
        source: cover.pictureUrl
    }
}
