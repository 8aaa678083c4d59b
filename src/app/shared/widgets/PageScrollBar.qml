import QtQuick
import QtQuick.Controls

// The vertical bar of a scrolling page. The page leaves a strip of the bar's width free at the side
// the bar is on (`room`, content from `contentStart`), so the bar never covers what scrolls under it.
ScrollBar {
    id: bar
    objectName: "pageScrollBar"

    readonly property real room: bar.width
    readonly property real contentStart: bar.mirrored ? bar.width : 0
}
