pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Buying and reporting: for everyone but the seller.
Column {
    id: buyerActions

    required property ListingDetailScreenState screenState
    required property Item page
    property var product

    objectName: "buyerActions"
    width: parent.width
    spacing: 8
    visible: buyerActions.screenState.reportShown

    CodOrderButton {
        width: parent.width
        visible: buyerActions.screenState.ordersShown
        productId: buyerActions.product.id
        sellerId: buyerActions.product.sellerId
        price: buyerActions.product.price
        currency: buyerActions.product.currency
        title: buyerActions.product.title
        page: buyerActions.page
        onCurrentPriceRead: (price, currency) => buyerActions.screenState.showCurrentPrice(price, currency)
    }
    ReportBlockRow {
        width: parent.width
        targetType: "product"
        targetId: buyerActions.product.id
        blockedId: buyerActions.product.sellerId
        page: buyerActions.page
    }
}
