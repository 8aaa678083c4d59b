import QtQuick
import QtQuick.Controls

// Stands in for a screen that is not part of the program yet: the route's path, nothing else.
Page {
    id: placeholder
    objectName: "placeholderPage"

    required property string route

    Label {
        objectName: "placeholderTitle"
        anchors.centerIn: parent
        text: placeholder.route
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
}
