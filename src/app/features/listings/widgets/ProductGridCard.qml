import QtQuick
import QtQuick.Controls
import Kavri

// A product in a two-column grid, filling its cell: the picture with an "AD" pill when sponsored,
// then price, title and place. No heart and no "Featured" badge. A tap opens the product.
//   ProductGridCard { product: model.record; width: cellWidth - 12 }
AbstractButton {
    id: card
    objectName: "productGridCard"

    required property var product

    implicitWidth: 170
    implicitHeight: body.y + body.implicitHeight + 10
    padding: 0
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()
    onClicked: AppContext.router.push(ListingCards.productLocation(card.product.id))

    background: Rectangle {
        color: AppContext.theme.card
        radius: 14

        FocusRing {
            shown: card.visualFocus
            radius: 16
        }
    }

    Item {
        anchors.fill: parent

        NetworkImage {
            id: picture
            objectName: "gridCardPicture"
            width: card.width
            height: 140
            radius: 14
            topCornersOnly: true
            source: card.product.imageUrl
        }
        Rectangle {
            objectName: "adBadge"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 6
            visible: card.product.isSponsored
            width: adText.implicitWidth + 10
            height: adText.implicitHeight + 4
            radius: 6
            color: AppContext.theme.primary

            KavriText {
                id: adText
                anchors.centerIn: parent
                text: "AD"
                color: AppContext.theme.onDark
                font.pixelSize: 8
                font.bold: true
            }
        }

        Column {
            id: body
            x: 10
            y: picture.height + 8
            width: card.width - 20
            spacing: 3

            KavriText {
                objectName: "gridCardPrice"
                width: parent.width
                text: card.product.formattedPrice
                color: AppContext.theme.primary
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
            KavriText {
                objectName: "gridCardTitle"
                width: parent.width
                userText: card.product.title
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Row {
                objectName: "gridCardPlace"
                width: parent.width
                spacing: 2
                visible: (card.product.location ?? "").length > 0

                Icon {
                    name: "location_on"
                    size: 12
                    color: AppContext.theme.mutedText
                }
                KavriText {
                    objectName: "gridCardLocation"
                    width: parent.width - 14
                    userText: card.product.location ?? ""
                    color: AppContext.theme.mutedText
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
