pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Fixed sample rows, the same for every seller.
KavriCard {
    id: productsCard

    property var products: []
    height: productRows.height + 16

    Column {
        id: productRows
        y: 8
        width: productsCard.width

        Repeater {
            model: productsCard.products

            Item {
                id: productRow
                required property var modelData
                width: productRows.width
                height: 64

                StartColumn {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: productPrice.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4

                    KavriText {
                        text: productRow.modelData.name
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    KavriText {
                        text: productRow.modelData.stats
                        font.pixelSize: 12
                        color: AppContext.theme.mutedText
                    }
                }
                KavriText {
                    id: productPrice
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: productRow.modelData.price
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: AppContext.theme.secondary
                }
            }
        }
    }
}
