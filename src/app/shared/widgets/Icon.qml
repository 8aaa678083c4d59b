import QtQuick
import Kavri

// A material icon by its name ("verified", "check_circle"), drawn from the Material Icons font.
// Icons that point along the line (arrows, chevrons, send) are drawn mirrored where the layout
// runs right to left; the others keep their drawing.
Text {
    id: icon

    property string name
    property real size: 24
    readonly property bool mirrored: icon.LayoutMirroring.enabled && IconGlyphs.hasDirection(icon.name)

    text: icon.name
    font.family: "Material Icons"
    font.pixelSize: icon.size
    width: icon.size
    height: icon.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    transform: Scale {
        origin.x: icon.width / 2
        xScale: icon.mirrored ? -1 : 1
    }
}
