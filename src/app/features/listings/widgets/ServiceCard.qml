import QtQuick
import QtQuick.Controls
import Kavri

// A service in a row or list: the provider's avatar (with an "AD" pill when sponsored), name and
// verified mark, the title in a green pill, stars with the rating line, and the price. A tap opens
// the service.
//   ServiceCard { service: model.record }
AbstractButton {
    id: card
    objectName: "serviceCard"

    required property var service

    implicitWidth: 180
    implicitHeight: content.implicitHeight + 24
    padding: 12
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()
    onClicked: AppContext.router.push(ListingCards.serviceLocation(card.service.id))

    component Avatar: Rectangle {
        id: avatar
        objectName: "serviceAvatar"

        property var photoUrl
        property string name

        width: 44
        height: 44
        radius: 22
        color: avatar.photoUrl !== undefined ? AppContext.theme.surfaceVariant : AppContext.theme.avatarTint

        NetworkImage {
            anchors.fill: parent
            visible: avatar.photoUrl !== undefined
            source: avatar.photoUrl ?? ""
            radius: 22
            avatar: true
        }
        KavriText {
            objectName: "serviceAvatarLetter"
            anchors.centerIn: parent
            visible: avatar.photoUrl === undefined
            text: ListingCards.avatarLetter(avatar.name)
            color: AppContext.theme.primary
            font.pixelSize: 18
            font.bold: true
        }
    }

    background: Rectangle {
        color: AppContext.theme.card
        radius: 16

        FocusRing {
            shown: card.visualFocus
            radius: 18
        }
    }

    Column {
        id: content
        x: card.leftPadding
        y: card.topPadding
        width: card.availableWidth
        spacing: 6

        Item {
            width: parent.width
            height: 44

            Avatar {
                anchors.left: parent.left
                photoUrl: card.service.providerPhoto
                name: card.service.providerName ?? ""
            }
            Rectangle {
                objectName: "serviceAdBadge"
                anchors.right: parent.right
                visible: card.service.isSponsored
                width: adText.implicitWidth + 10
                height: adText.implicitHeight + 4
                radius: 6
                color: AppContext.theme.accentTint

                KavriText {
                    id: adText
                    anchors.centerIn: parent
                    text: "AD"
                    color: AppContext.theme.primary
                    font.pixelSize: 9
                    font.bold: true
                }
            }
        }
        Row {
            width: parent.width
            spacing: 3

            KavriText {
                objectName: "serviceProviderName"
                width: Math.min(implicitWidth, parent.width - (verified.visible ? 17 : 0))
                userText: ListingCards.providerName(card.service)
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Icon {
                id: verified
                objectName: "serviceVerified"
                anchors.verticalCenter: parent.verticalCenter
                visible: card.service.providerVerificationLevel > 0
                name: "verified"
                size: 14
                color: AppContext.theme.primary
            }
        }
        Rectangle {
            width: Math.min(titleText.implicitWidth + 12, parent.width)
            height: titleText.implicitHeight + 4
            radius: 6
            color: AppContext.theme.successTint

            KavriText {
                id: titleText
                objectName: "serviceTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, card.availableWidth - 12)
                userText: card.service.title
                color: AppContext.theme.success
                font.pixelSize: 11
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Row {
            spacing: 4

            StarRating {
                anchors.verticalCenter: parent.verticalCenter
                rating: card.service.rating
                size: 12
            }
            KavriText {
                objectName: "serviceRating"
                text: ListingCards.ratingLine(card.service)
                color: AppContext.theme.mutedText
                font.pixelSize: 11
            }
        }
        KavriText {
            objectName: "servicePrice"
            width: parent.width
            text: card.service.formattedPrice
            color: AppContext.theme.primary
            font.pixelSize: 12
            font.bold: true
            elide: Text.ElideRight
        }
    }
}
