import QtQuick
import Kavri

// A reviewer's picture in a small circle, or the first letter of the name while there is none.
Rectangle {
    id: avatar

    property string letter
    // The picture's address; empty for none.
    property string photo
    property alias letterName: letterText.objectName

    width: 32
    height: 32
    radius: 16
    color: AppContext.theme.avatarTint

    KavriText {
        id: letterText
        anchors.centerIn: parent
        visible: avatar.photo === ""
        text: avatar.letter
        color: AppContext.theme.primary
        font.bold: true
    }
    NetworkImage {
        anchors.fill: parent
        visible: avatar.photo !== ""
        avatar: true
        radius: 16
        source: avatar.photo
    }
}
