import QtQuick
import QtQuick.Controls
import Kavri

// A round button laid over a page's pictures: a white icon on a disc of black at 45%. Once the page
// has scrolled its pictures away from under the button, the disc stands on a base of the page's
// colour, so the text passing beneath never shows through it.
AbstractButton {
    id: disc

    property string glyph
    property color glyphColor: AppContext.theme.onDark
    // Set by the page: whether its pictures still lie under the whole button.
    property bool overPictures: true

    width: 40
    height: 40
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: disc.glyph
    Keys.onReturnPressed: disc.clicked()
    Keys.onEnterPressed: disc.clicked()
    background: Rectangle {
        objectName: "discBase"
        radius: width / 2
        color: disc.overPictures ? "transparent" : AppContext.theme.pageBackground

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: AppContext.theme.heartBackdrop
        }
        FocusRing {
            shown: disc.visualFocus
            radius: 22
        }
    }
    contentItem: Icon {
        name: disc.glyph
        size: 20
        color: disc.glyphColor
    }
}
