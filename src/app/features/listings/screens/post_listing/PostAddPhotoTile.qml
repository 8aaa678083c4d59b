import QtQuick
import QtQuick.Controls
import Kavri

// The add tile: an add-photo icon over the count of photos.
AbstractButton {
    id: addTile

    property string counter
    property color cardColor

    width: 88
    height: 88
    Accessible.name: "Add photos"
    Keys.onReturnPressed: addTile.clicked()
    Keys.onEnterPressed: addTile.clicked()
    background: Rectangle {
        radius: 12
        color: addTile.cardColor
        border.width: 1.5
        border.color: AppContext.theme.accentDisabled

        FocusRing {
            shown: addTile.visualFocus
            radius: 15
        }
    }
    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 4

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "add_photo_alternate"
                size: 26
                color: AppContext.theme.primary
            }
            KavriText {
                objectName: "photoCounter"
                anchors.horizontalCenter: parent.horizontalCenter
                text: addTile.counter
                color: AppContext.theme.primary
                font.pixelSize: 11
            }
        }
    }
}
