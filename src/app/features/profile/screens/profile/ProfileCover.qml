pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Kavri

// The cover: its picture or a gradient, the admin and settings discs and the edit chip.
Item {
    id: cover

    required property ProfileScreenState shop

    objectName: "profileCover"
    height: 150

    Shape {
        id: placeholder
        objectName: "coverPlaceholder"
        anchors.fill: parent

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: placeholder.width
                y2: placeholder.height
                GradientStop { position: 0; color: cover.shop.coverTopColor }
                GradientStop { position: 1; color: cover.shop.coverBottomColor }
            }
            PathLine { x: placeholder.width; y: 0 }
            PathLine { x: placeholder.width; y: placeholder.height }
            PathLine { x: 0; y: placeholder.height }
            PathLine { x: 0; y: 0 }
        }
    }
    NetworkImage {
        objectName: "coverPicture"
        anchors.fill: parent
        visible: cover.shop.coverUrl !== "" && status === RemoteImage.Ready
        source: cover.shop.coverUrl
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.3; color: "transparent" }
            GradientStop { position: 1; color: cover.shop.shadeColor }
        }
    }
    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 8

        ProfileCoverAction {
            objectName: "adminAction"
            visible: cover.shop.admin
            icon.name: "insights"
            label: "CEO Intelligence"
            disc: cover.shop.discColor
            onClicked: cover.shop.openAdmin()
        }
        ProfileCoverAction {
            objectName: "settingsAction"
            icon.name: "settings"
            label: "Settings"
            disc: cover.shop.discColor
            onClicked: cover.shop.openSettings()
        }
    }
    AbstractButton {
        id: coverChip
        objectName: "editCoverChip"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        visible: cover.shop.signedIn
        focusPolicy: Qt.StrongFocus
        padding: 8
        leftPadding: 10
        rightPadding: 12
        onClicked: cover.shop.pickCover()
        background: Rectangle {
            radius: height / 2
            color: cover.shop.discColor

            FocusRing {
                shown: coverChip.visualFocus
                radius: height / 2 + 3
            }
        }
        contentItem: Row {
            spacing: 6

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "photo_camera"
                size: 16
                color: AppContext.theme.onDark
            }
            KavriText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Edit cover"
                color: AppContext.theme.onDark
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }
}
