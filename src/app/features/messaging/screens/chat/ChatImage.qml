pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// A chat picture through a signed link: a spinner while the link is made, a grey box with a
// broken-picture icon when it cannot be made or loaded.
Item {
    id: chatImage
    required property string path
    objectName: "chatImage"
    width: 220
    height: 160

    ChatImageState {
        id: link
        path: chatImage.path
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: AppContext.theme.shimmerBase
        visible: link.link === "" || picture.status !== RemoteImage.Ready

        Spinner {
            anchors.centerIn: parent
            visible: link.link === "" && !link.failed
            size: 22
        }
        Icon {
            objectName: "chatImageBroken"
            anchors.centerIn: parent
            visible: link.failed || picture.status === RemoteImage.Error
            name: "broken_image"
            size: 32
            color: AppContext.theme.mutedText
        }
    }
    NetworkImage {
        id: picture
        objectName: "chatImagePicture"
        anchors.fill: parent
        visible: link.link !== ""
        source: link.link
        radius: 16
    }
}
