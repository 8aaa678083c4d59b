import QtQuick
import Kavri

// The ring that marks the control holding the keyboard focus (shown only for keyboard focus).
Rectangle {
    property bool shown: false
    property real inset: -3

    anchors.fill: parent
    anchors.margins: inset
    visible: shown
    color: "transparent"
    radius: 8
    border.width: AppContext.theme.focusRingWidth
    border.color: AppContext.theme.focusRing
}
