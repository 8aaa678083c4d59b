import QtQuick

// A material icon by its name ("verified", "check_circle"), drawn from the Material Icons font.
Text {
    id: icon

    property string name
    property real size: 24

    text: icon.name
    font.family: "Material Icons"
    font.pixelSize: icon.size
    width: icon.size
    height: icon.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    // Icons keep their drawing in right-to-left layouts.
    LayoutMirroring.enabled: false
}
