import QtQuick
import QtQuick.Controls
import Kavri

// Tells the owner that this page is theirs, with "Edit".
Rectangle {
    id: banner
    objectName: "ownerEditBanner"

    required property string message

    signal edit()

    implicitHeight: row.implicitHeight + 16
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: AppContext.theme.primary

    Rectangle {
        anchors.fill: parent
        radius: banner.radius
        color: AppContext.theme.primary
        opacity: 0.08
    }
    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        width: parent.width - 16
        spacing: 10

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "storefront"
            size: 20
            color: AppContext.theme.primary
        }
        KavriText {
            objectName: "ownerBannerMessage"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 20 - editLink.width - 2 * row.spacing
            text: banner.message
            color: AppContext.theme.primary
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        LinkText {
            id: editLink
            objectName: "ownerBannerEdit"
            anchors.verticalCenter: parent.verticalCenter
            padding: 8
            text: "Edit"
            onClicked: banner.edit()
        }
    }
}
