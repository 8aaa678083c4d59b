import QtQuick
import QtQuick.Controls
import Kavri

// A square step of a counter: its glyph in its tone on a tinted fill.
AbstractButton {
    id: step

    property string glyph
    property color tone
    property color fill

    width: 32
    height: 32
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: step.clicked()
    Keys.onEnterPressed: step.clicked()
    background: Rectangle {
        radius: 8
        color: step.fill

        FocusRing {
            shown: step.visualFocus
            radius: 10
        }
    }
    contentItem: Icon {
        name: step.glyph
        size: 18
        color: step.tone
    }
}
