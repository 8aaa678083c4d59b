import QtQuick
import QtQuick.Controls

// The root view: every page of the program is drawn inside it.
Item {
    id: root
    objectName: "kavriApp"

    Rectangle {
        anchors.fill: parent
        color: "#F3F4F6"
    }

    Label {
        objectName: "appTitle"
        anchors.centerIn: parent
        text: "Kavri"
        font.pixelSize: 32
        font.weight: Font.Bold
        color: "#7C3AED"
    }
}
