pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The avatar beside the name with its badge and the actions menu, the tier, the handle and the place.
Row {
    id: identity

    required property PublicProfileScreenState screenState
    required property string userId
    required property Item page

    spacing: 14

    Rectangle {
        id: avatar
        objectName: "sellerAvatar"
        width: 64
        height: 64
        radius: 32
        color: AppContext.theme.avatarTint

        KavriText {
            objectName: "sellerInitial"
            anchors.centerIn: parent
            visible: identity.screenState.avatarUrl === ""
            text: identity.screenState.initial
            color: AppContext.theme.primary
            font.pixelSize: 26
            font.bold: true
        }
        NetworkImage {
            objectName: "sellerAvatarPicture"
            anchors.fill: parent
            visible: identity.screenState.avatarUrl !== ""
            avatar: true
            cached: false
            radius: 32
            source: identity.screenState.avatarUrl
        }
    }

    Column {
        width: parent.width - avatar.width - parent.spacing
        spacing: 5

        Item {
            width: parent.width
            height: Math.max(nameRow.height, menu.height)

            Row {
                id: nameRow
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - menu.width - 4
                spacing: 4

                KavriText {
                    id: name
                    objectName: "sellerName"
                    width: Math.min(implicitWidth, nameRow.width - (badge.visible ? badge.width + 4 : 0))
                    userText: identity.screenState.displayName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 20
                    font.bold: true
                }
                VerifiedBadge {
                    id: badge
                    objectName: "sellerVerified"
                    anchors.verticalCenter: name.verticalCenter
                    visible: identity.screenState.verified
                    size: 18
                }
            }
            ProfileActionsMenu {
                id: menu
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                userId: identity.userId
                page: identity.page
            }
        }
        Rectangle {
            objectName: "sellerTier"
            visible: identity.screenState.tierText !== ""
            width: tierText.implicitWidth + 16
            height: tierText.implicitHeight + 6
            radius: height / 2
            color: AppContext.theme.accentTint

            KavriText {
                id: tierText
                objectName: "sellerTierText"
                anchors.centerIn: parent
                text: identity.screenState.tierText
                color: AppContext.theme.primary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
        KavriText {
            objectName: "sellerHandle"
            visible: identity.screenState.handleText !== ""
            width: parent.width
            elide: Text.ElideRight
            userText: identity.screenState.handleText
            color: AppContext.theme.primary
            font.pixelSize: 14
        }
        KavriText {
            objectName: "sellerPlace"
            visible: identity.screenState.placeText !== ""
            width: parent.width
            elide: Text.ElideRight
            userText: identity.screenState.placeText
            color: AppContext.theme.mutedText
            font.pixelSize: 13
        }
    }
}
