pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The avatar beside the name, the location and the two counters.
Row {
    id: identity

    required property ProfileScreenState shop

    spacing: 14

    AbstractButton {
        id: avatar
        objectName: "profileAvatar"
        width: 88
        height: 88
        focusPolicy: Qt.StrongFocus
        Accessible.name: "Profile picture"
        onClicked: identity.shop.tapAvatar()
        background: Rectangle {
            radius: width / 2
            color: AppContext.theme.avatarTint

            FocusRing {
                shown: avatar.visualFocus
                radius: width / 2 + 3
            }
        }
        contentItem: Item {
            KavriText {
                objectName: "avatarLetter"
                anchors.centerIn: parent
                visible: identity.shop.avatarUrl === ""
                text: identity.shop.avatarLetter
                color: AppContext.theme.primary
                font.pixelSize: 34
                font.bold: true
            }
            NetworkImage {
                objectName: "avatarPicture"
                anchors.fill: parent
                visible: identity.shop.avatarUrl !== ""
                avatar: true
                radius: width / 2
                source: identity.shop.avatarUrl
            }
            Rectangle {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 26
                height: 26
                radius: 13
                color: AppContext.theme.primary
                border.width: 2
                border.color: AppContext.theme.pageBackground

                Icon {
                    anchors.centerIn: parent
                    name: "photo_camera"
                    size: 13
                    color: AppContext.theme.onPrimary
                }
            }
        }
    }

    Column {
        width: parent.width - avatar.width - parent.spacing
        anchors.verticalCenter: avatar.verticalCenter
        spacing: 6

        Row {
            width: parent.width
            spacing: 4

            KavriText {
                id: name
                objectName: "profileName"
                width: Math.min(implicitWidth, parent.width - (tick.visible ? tick.width + 4 : 0))
                text: identity.shop.displayName
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 20
                font.bold: true
            }
            Icon {
                id: tick
                objectName: "profileVerified"
                anchors.verticalCenter: name.verticalCenter
                visible: identity.shop.verified
                name: "verified"
                size: 18
                color: AppContext.theme.primary
            }
        }
        // As wide as the column, so a mirrored layout starts them at the right.
        Row {
            objectName: "profileLocation"
            width: parent.width
            visible: identity.shop.locationText !== ""
            spacing: 3

            Icon {
                name: "location_on"
                size: 14
                color: AppContext.theme.mutedText
            }
            KavriText {
                text: identity.shop.locationText
                color: AppContext.theme.mutedText
                font.pixelSize: 13
            }
        }
        Row {
            objectName: "profileFigures"
            width: parent.width
            spacing: 8

            ProfileStatBubble {
                objectName: "reviewsBubble"
                label: "Reviews"
                value: identity.shop.reviewsText
            }
            ProfileStatBubble {
                objectName: "ratingBubble"
                label: "Rating"
                value: identity.shop.ratingText
            }
        }
    }
}
