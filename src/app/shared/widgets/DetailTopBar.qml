import QtQuick
import Kavri

// The see-through bar over a detail page's pictures: back at the start, share (and what the page
// adds after it) at the end. The buttons stand on the page's colour once the pictures have scrolled
// away from under them.
Item {
    id: bar

    // How far the page has scrolled and how high its pictures are.
    property real scrollY
    property real picturesHeight
    // Buttons after "share", at the end.
    default property alias endButtons: ends.data

    readonly property bool overPictures: bar.scrollY + backButton.y + backButton.height <= bar.picturesHeight

    signal back()
    signal share()

    height: 64

    DiscButton {
        id: backButton
        objectName: "backButton"
        readonly property bool backControl: true
        anchors.left: parent.left
        anchors.leftMargin: 12
        y: 12
        glyph: "arrow_back"
        overPictures: bar.overPictures
        onClicked: bar.back()
    }
    Row {
        id: ends
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12
        spacing: 8

        DiscButton {
            objectName: "shareButton"
            glyph: "share"
            overPictures: bar.overPictures
            onClicked: bar.share()
        }
    }
}
