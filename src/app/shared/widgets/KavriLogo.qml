import QtQuick
import Kavri

// The brand logo, size by size, with the wordmark under it when asked. When the logo image cannot
// be loaded, the painted bag stands in its place.
Column {
    id: logo
    objectName: "kavriLogo"

    property real size: 64
    property bool showWordmark: false
    // Tests point this at a missing file to see the stand-by picture.
    property url source: "qrc:/qt/qml/Kavri/assets/images/logo.png"

    spacing: 10

    Item {
        id: picture
        anchors.horizontalCenter: parent.horizontalCenter
        width: logo.size
        height: logo.size

        Image {
            id: image
            objectName: "logoImage"
            anchors.fill: parent
            source: logo.source
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            visible: image.status === Image.Ready
        }

        BagPainter {
            objectName: "logoFallback"
            anchors.fill: parent
            visible: image.status === Image.Error || image.status === Image.Null
        }
    }

    Text {
        id: wordmark
        objectName: "logoWordmark"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: logo.showWordmark
        text: "KAVRI"
        color: AppContext.theme.primary
        font.family: "Inter"
        font.weight: Font.Black
        font.letterSpacing: 2.0
        font.pixelSize: Math.max(1, Math.round(logo.size * 0.35))
    }
}
