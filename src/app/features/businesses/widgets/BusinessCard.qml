import QtQuick
import QtQuick.Controls
import Kavri

// One business of the directory: logo (or its letter), name with the verified mark, description,
// and the place with the distance chip; a tap anywhere opens it.
//   BusinessCard { business: entry.business; distanceText: entry.distanceText; logoLetter: entry.logoLetter }
AbstractButton {
    id: card
    objectName: "businessCard"

    required property var business
    // "3.5 km away"; empty without a distance.
    property string distanceText
    property string logoLetter: "B"
    readonly property bool placeShown: card.business.location !== "" || card.distanceText !== ""
    readonly property bool hasLogo: card.business.logoUrl !== undefined && card.business.logoUrl !== ""

    implicitHeight: Math.max(80, middle.implicitHeight + 24)
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: card.business.businessName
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

    // Laid out directly on the button: the content has ids of its own.
    Item {
        anchors.fill: parent

        // The logo keeps its left corners round: a wider rounded picture with its right side cut off.
        Item {
            id: logo
            objectName: "businessCardLogo"
            anchors.left: parent.left
            width: 80
            height: card.height
            clip: true

            NetworkImage {
                id: logoImage
                visible: card.hasLogo
                x: card.mirrored ? -16 : 0
                width: 96
                height: parent.height
                radius: 16
                source: card.hasLogo ? card.business.logoUrl : ""
            }
            Rectangle {
                objectName: "businessCardLetter"
                visible: !card.hasLogo || logoImage.status === RemoteImage.Error
                x: card.mirrored ? -16 : 0
                width: 96
                height: parent.height
                radius: 16
                color: AppContext.theme.accentTint

                KavriText {
                    objectName: "businessCardLetterText"
                    x: (card.mirrored ? 16 : 0) + (80 - width) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.logoLetter
                    color: AppContext.theme.primary
                    font.pixelSize: 30
                    font.bold: true
                }
            }
        }

        Column {
            id: middle
            anchors.left: logo.right
            anchors.leftMargin: 12
            anchors.right: arrow.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Row {
                width: parent.width
                spacing: 4

                KavriText {
                    objectName: "businessCardName"
                    width: Math.min(implicitWidth, parent.width - (badge.visible ? 18 : 0))
                    text: card.business.businessName
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                VerifiedBadge {
                    id: badge
                    objectName: "businessCardVerified"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.business.isVerified
                    size: 14
                }
            }
            KavriText {
                objectName: "businessCardDescription"
                width: parent.width
                visible: card.business.description !== undefined
                text: card.business.description ?? ""
                color: AppContext.theme.mutedText
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Row {
                objectName: "businessCardPlace"
                width: parent.width
                visible: card.placeShown
                spacing: 4

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "place"
                    size: 13
                    color: AppContext.theme.mutedText
                }
                KavriText {
                    objectName: "businessCardLocation"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 17 - (chip.visible ? chip.width + 4 : 0))
                    visible: card.business.location !== ""
                    text: card.business.location
                    color: AppContext.theme.mutedText
                    font.pixelSize: 12
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: chip
                    objectName: "businessCardDistance"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.distanceText !== ""
                    width: chipRow.implicitWidth + 12
                    height: chipRow.implicitHeight + 4
                    radius: 8
                    color: AppContext.theme.accentTint

                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 2

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "near_me"
                            size: 11
                            color: AppContext.theme.primary
                        }
                        KavriText {
                            objectName: "businessCardDistanceText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.distanceText
                            color: AppContext.theme.primary
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }

        // Icons keep their own drawing right to left, so the arrow sits in a box that follows the layout.
        Item {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22

            Icon {
                anchors.centerIn: parent
                name: "chevron_right"
                size: 22
                color: AppContext.theme.mutedText
            }
        }
    }
}
