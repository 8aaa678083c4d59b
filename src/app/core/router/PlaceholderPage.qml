import QtQuick
import QtQuick.Controls
import Kavri

// Stands in for a screen that is not part of the program yet: the route's path, nothing else.
Page {
    id: placeholder
    objectName: "placeholderPage"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    required property string route

    KavriText {
        objectName: "placeholderTitle"
        anchors.centerIn: parent
        text: placeholder.route
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
}
