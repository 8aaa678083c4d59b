import QtQuick
import Kavri

// A picture from the network with its loading and failure slots: a shimmer while it loads, then
// the picture cropped to cover (or fitted), or a grey box with an image icon when it cannot be
// shown (an avatar shows the grey alone). Corners round by `radius`, all or the top two only.
//   NetworkImage { source: product.imageUrl; width: 160; height: 120; radius: 14; topCornersOnly: true }
Item {
    id: image
    objectName: "networkImage"

    property url source
    property real radius: 0
    property bool topCornersOnly: false
    property bool cover: true
    property bool avatar: false
    property int timeout: 30000
    // False: asked from the network each time, never kept on disk.
    property bool cached: true
    readonly property int status: picture.status

    RemoteImage {
        id: picture
        objectName: "networkImagePicture"
        anchors.fill: parent
        source: image.source
        radius: image.radius
        topCornersOnly: image.topCornersOnly
        cover: image.cover
        timeout: image.timeout
        cached: image.cached
    }

    // The slots round the same corners: with the top ones only, the lower rounding is clipped off.
    Item {
        objectName: "networkImageLoading"
        anchors.fill: parent
        clip: image.topCornersOnly
        visible: picture.status === RemoteImage.Loading

        Shimmer {
            width: parent.width
            height: parent.height + (image.topCornersOnly ? image.radius : 0)
            radius: image.radius
        }
    }
    Item {
        objectName: "networkImageFailure"
        anchors.fill: parent
        clip: image.topCornersOnly
        visible: picture.status === RemoteImage.Error || picture.status === RemoteImage.Null

        Rectangle {
            width: parent.width
            height: parent.height + (image.topCornersOnly ? image.radius : 0)
            radius: image.radius
            color: AppContext.theme.surfaceVariant
        }
        Icon {
            objectName: "networkImageFailureIcon"
            anchors.centerIn: parent
            visible: !image.avatar
            name: "image"
            size: Math.max(12, Math.min(32, Math.min(image.width, image.height) / 3))
            color: AppContext.theme.mutedText
        }
    }
}
