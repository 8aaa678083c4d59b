import QtQuick
import QtQuick.Controls
import Kavri

// One photo: grey with a spinner until its picture is decoded, the remove control, and "Cover"
// on the first.
Item {
    id: thumb

    property var photo
    property bool cover: false
    property color placeholder
    property color coverBackdrop
    signal removeRequested()

    width: 88
    height: 88

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: thumb.placeholder
        visible: !picture.ready

        Spinner {
            anchors.centerIn: parent
            size: 18
            stroke: 2
        }
    }
    PhotoThumbImage {
        id: picture
        objectName: "thumbImage"
        anchors.fill: parent
        radius: 12
        photo: thumb.photo
    }
    Rectangle {
        objectName: "coverLabel"
        visible: thumb.cover
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: coverText.implicitWidth + 12
        height: coverText.implicitHeight + 4
        radius: 6
        color: thumb.coverBackdrop

        KavriText {
            id: coverText
            anchors.centerIn: parent
            text: "Cover"
            color: AppContext.theme.onDark
            font.pixelSize: 9
            font.weight: Font.DemiBold
        }
    }
    AbstractButton {
        id: removeButton
        objectName: "removePhotoButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        width: 20
        height: 20
        Accessible.name: "Remove photo"
        onClicked: thumb.removeRequested()
        background: Rectangle {
            radius: 10
            color: AppContext.theme.darkPage

            FocusRing {
                shown: removeButton.visualFocus
                radius: 13
            }
        }
        contentItem: Icon {
            name: "close"
            size: 12
            color: AppContext.theme.onDark
        }
    }
}
