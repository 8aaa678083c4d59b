import QtQuick
import Kavri

// A round photo, or the person's initial on the accent tint while there is none.
Item {
    id: face

    property string photo
    property string initial
    property real initialSize: 16
    // Names the photo and the initial, for finding them.
    property string photoName
    property string initialName

    NetworkImage {
        objectName: face.photoName
        anchors.fill: parent
        visible: face.photo !== ""
        source: face.photo
        radius: face.width / 2
        avatar: true
    }
    Rectangle {
        anchors.fill: parent
        visible: face.photo === ""
        radius: face.width / 2
        color: AppContext.theme.accentTint

        KavriText {
            objectName: face.initialName
            anchors.centerIn: parent
            text: face.initial
            color: AppContext.theme.primary
            font.pixelSize: face.initialSize
            font.bold: true
        }
    }
}
