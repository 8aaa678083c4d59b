import QtQuick
import QtQuick.Controls
import Kavri

// A product in a horizontal row: the picture with its badges and the save heart, then price, title,
// seller, place and age. The seller's name opens the seller; anywhere else opens the product.
//   ProductCard { product: model.record; width: 160 }
AbstractButton {
    id: card
    objectName: "productCard"

    required property var product

    implicitWidth: 160
    implicitHeight: body.y + body.implicitHeight + 10
    padding: 0
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()
    onClicked: AppContext.router.push(ListingCards.productLocation(card.product.id))

    component Badge: Rectangle {
        id: badge

        property string label
        // A badge drawn over another covers it whole.
        property real minimumWidth: 0

        width: Math.max(badgeText.implicitWidth + 12, minimumWidth)
        height: badgeText.implicitHeight + 4
        radius: 6

        KavriText {
            id: badgeText
            anchors.centerIn: parent
            text: badge.label
            color: AppContext.theme.onDark
            font.pixelSize: 9
            font.weight: Font.DemiBold
            font.letterSpacing: 0.3
        }
    }

    component WishlistButton: AbstractButton {
        id: heart
        objectName: "wishlistButton"

        required property string productId
        readonly property bool saved: heartState.saved

        width: 28
        height: 28
        padding: 0
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: heart.clicked()
        Keys.onEnterPressed: heart.clicked()
        onClicked: heartState.toggle()

        WishlistButtonState {
            id: heartState
            productId: heart.productId
        }
        background: Rectangle {
            radius: 14
            color: AppContext.theme.heartBackdrop

            FocusRing {
                shown: heart.visualFocus
                radius: 16
            }
        }
        contentItem: Icon {
            objectName: "wishlistIcon"
            name: heartState.saved ? "favorite" : "favorite_border"
            size: 15
            color: heartState.saved ? AppContext.theme.heartSaved : AppContext.theme.onDark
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

    Item {
        anchors.fill: parent

        NetworkImage {
            id: picture
            objectName: "productCardPicture"
            width: card.width
            height: 136
            radius: 16
            topCornersOnly: true
            source: card.product.imageUrl
        }
        // "Featured" is drawn over "Sponsored" at the same corner; badges and heart trade corners
        // in right-to-left layouts.
        Badge {
            id: sponsoredBadge
            objectName: "sponsoredBadge"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 8
            visible: card.product.isSponsored
            label: "Sponsored"
            color: AppContext.theme.primary
        }
        Badge {
            objectName: "featuredBadge"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 8
            visible: card.product.isFeatured
            label: "Featured"
            minimumWidth: sponsoredBadge.visible ? sponsoredBadge.width : 0
            color: AppContext.theme.success
        }
        // The built-in samples have no row to save: no heart, so no look-up and no stray favourite.
        Repeater {
            model: ListingCards.savable(card.product) ? [card.product.id] : []

            WishlistButton {
                required property string modelData

                anchors.top: parent?.top
                anchors.right: parent?.right
                anchors.margins: 8
                productId: modelData
            }
        }

        Column {
            id: body
            x: 10
            y: picture.height + 8
            width: card.width - 20
            spacing: 3

            KavriText {
                objectName: "productCardPrice"
                width: parent.width
                text: card.product.formattedPrice
                color: AppContext.theme.primary
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
            KavriText {
                objectName: "productCardTitle"
                width: parent.width
                userText: card.product.title
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            KavriText {
                id: seller
                objectName: "productCardSeller"
                width: parent.width
                visible: text.length > 0
                userText: ListingCards.sellerLine(card.product)
                color: AppContext.theme.mutedText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight

                MouseArea {
                    objectName: "productCardSellerArea"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: AppContext.router.push(ListingCards.sellerLocation(card.product.sellerId))
                }
            }
            Row {
                width: parent.width
                spacing: 2

                Icon {
                    objectName: "productCardPin"
                    name: "location_on"
                    size: 12
                    color: AppContext.theme.mutedText
                }
                KavriText {
                    objectName: "productCardLocation"
                    width: parent.width - 14
                    userText: card.product.location ?? ""
                    color: AppContext.theme.mutedText
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            KavriText {
                objectName: "productCardAge"
                width: parent.width
                text: TimeAgo.of(card.product.createdAt)
                color: AppContext.theme.mutedText
                font.pixelSize: 10
            }
        }
    }
}
