pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The seller: avatar, name with the verified mark, trust badge, rating and "View Shop".
Rectangle {
    id: seller

    required property ListingDetailScreenState screen
    property var product

    height: sellerRow.implicitHeight
    radius: 16
    color: AppContext.theme.card

    // A tap anywhere but "View Shop" opens the seller's page.
    AbstractButton {
        id: sellerTap
        objectName: "sellerCardButton"
        anchors.fill: parent
        focusPolicy: Qt.StrongFocus
        Accessible.name: seller.screen.sellerName
        Keys.onReturnPressed: sellerTap.clicked()
        Keys.onEnterPressed: sellerTap.clicked()
        onClicked: seller.screen.openSeller()
        background: FocusRing {
            shown: sellerTap.visualFocus
            radius: 18
        }
    }
    Row {
        id: sellerRow
        objectName: "sellerCard"
        leftPadding: 16
        rightPadding: 16
        topPadding: 16
        bottomPadding: 16
        spacing: 12

        Rectangle {
            width: 48
            height: 48
            radius: 24
            color: AppContext.theme.avatarTint

            KavriText {
                objectName: "sellerAvatarLetter"
                anchors.centerIn: parent
                visible: seller.product.sellerPhoto === undefined
                text: seller.screen.avatarLetter
                color: AppContext.theme.primary
                font.pixelSize: 20
                font.bold: true
            }
            NetworkImage {
                anchors.fill: parent
                visible: seller.product.sellerPhoto !== undefined
                avatar: true
                radius: 24
                source: seller.product.sellerPhoto ?? ""
            }
        }
        StartColumn {
            width: seller.width - 48 - shopButton.width - 56
            spacing: 4

            Row {
                width: parent.width
                spacing: 4

                KavriText {
                    objectName: "sellerName"
                    width: Math.min(implicitWidth, parent.width - 20)
                    userText: seller.screen.sellerName
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Icon {
                    objectName: "sellerVerified"
                    visible: seller.product.sellerVerificationLevel > 0
                    name: "verified"
                    size: 16
                    color: AppContext.theme.primary
                }
            }
            ListingChip {
                objectName: "trustBadge"
                visible: seller.product.sellerTrustBadge !== undefined
                label: seller.product.sellerTrustBadge ?? ""
                icon: seller.screen.trustIcon
                tone: seller.screen.trustColor
            }
            Row {
                spacing: 6

                StarRating {
                    anchors.verticalCenter: parent.verticalCenter
                    rating: seller.product.sellerRating
                    size: 14
                }
                KavriText {
                    objectName: "sellerRating"
                    text: seller.screen.ratingText
                    color: AppContext.theme.mutedText
                    font.pixelSize: 12
                }
            }
        }
        OutlinedButton {
            id: shopButton
            objectName: "viewShopButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 112
            height: 40
            text: "View Shop"
            labelColor: shopButton.enabled ? AppContext.theme.primary : AppContext.theme.mutedText
            borderColor: shopButton.enabled ? AppContext.theme.primary : AppContext.theme.outlinedBorder
            enabled: seller.product.shopId !== undefined
            onClicked: seller.screen.openShop()
        }
    }
}
