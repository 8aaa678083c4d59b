import QtQuick
import QtQuick.Controls
import Kavri

// One property of the feed: the picture with its badges, the price, the title and the rooms and
// place; a tap anywhere opens it.
//   PropertyCard { entry: record; onClicked: ... }
AbstractButton {
    id: card
    objectName: "propertyCard"

    // A PropertyCardEntry: the property and its card texts.
    required property var entry
    readonly property var listing: card.entry.listing

    implicitHeight: 200 + info.implicitHeight + 24
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: card.listing.title
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()

    background: Item {
        // A soft shadow under the card.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: 16
            color: AppContext.theme.text
            opacity: AppContext.dark ? 0.3 : 0.06
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: AppContext.theme.card
        }
        FocusRing {
            shown: card.visualFocus
            radius: 18
        }
    }

    Item {
        anchors.fill: parent

        NetworkImage {
            id: picture
            objectName: "propertyCardImage"
            width: parent.width
            height: 200
            radius: 16
            topCornersOnly: true
            source: card.listing.imageUrl
        }
        // A picture that cannot be shown: grey with a house.
        Item {
            objectName: "propertyCardImageFailed"
            width: parent.width
            height: 200
            clip: true
            visible: picture.status === RemoteImage.Error

            Rectangle {
                width: parent.width
                height: parent.height + 16
                radius: 16
                color: AppContext.theme.surfaceVariant
            }
            Icon {
                anchors.centerIn: parent
                name: "home"
                size: 40
                color: AppContext.theme.mutedText
            }
        }
        Rectangle {
            objectName: "propertyCardSponsored"
            anchors.left: parent.left
            anchors.leftMargin: 12
            y: 12
            visible: card.listing.isSponsored
            width: sponsoredText.implicitWidth + 16
            height: sponsoredText.implicitHeight + 6
            radius: 8
            color: AppContext.theme.primary

            KavriText {
                id: sponsoredText
                anchors.centerIn: parent
                text: "Sponsored"
                color: AppContext.theme.onDark
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
        Rectangle {
            objectName: "propertyCardType"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 200 - 12 - height
            visible: card.entry.typeBadge !== ""
            width: typeText.implicitWidth + 16
            height: typeText.implicitHeight + 6
            radius: 8
            color: AppContext.theme.heartBackdrop

            KavriText {
                id: typeText
                objectName: "propertyCardTypeText"
                anchors.centerIn: parent
                text: card.entry.typeBadge
                color: AppContext.theme.onDark
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }

        StartColumn {
            id: info
            x: 14
            y: 212
            width: parent.width - 28
            spacing: 6

            KavriText {
                objectName: "propertyCardPrice"
                text: card.listing.formattedPrice
                color: AppContext.theme.primary
                font.pixelSize: 20
                font.weight: Font.ExtraBold
            }
            KavriText {
                objectName: "propertyCardTitle"
                width: parent.width
                text: card.listing.title
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item {
                width: parent.width
                height: 20

                Row {
                    id: rooms
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.entry.bedsText !== ""
                        name: "bed"
                        size: 16
                        color: AppContext.theme.mutedText
                    }
                    KavriText {
                        objectName: "propertyCardBeds"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.entry.bedsText !== ""
                        text: card.entry.bedsText
                        color: AppContext.theme.mutedText
                        font.pixelSize: 12
                    }
                    Item {
                        visible: card.entry.bedsText !== "" && card.entry.bathsText !== ""
                        width: 8
                        height: 1
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.entry.bathsText !== ""
                        name: "bathtub"
                        size: 16
                        color: AppContext.theme.mutedText
                    }
                    KavriText {
                        objectName: "propertyCardBaths"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.entry.bathsText !== ""
                        text: card.entry.bathsText
                        color: AppContext.theme.mutedText
                        font.pixelSize: 12
                    }
                }
                Row {
                    objectName: "propertyCardPlace"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.listing.location !== ""
                    spacing: 2

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "location_on"
                        size: 14
                        color: AppContext.theme.mutedText
                    }
                    KavriText {
                        objectName: "propertyCardLocation"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, card.width - 28 - rooms.width - 24)
                        text: card.listing.location
                        color: AppContext.theme.mutedText
                        font.pixelSize: 12
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
