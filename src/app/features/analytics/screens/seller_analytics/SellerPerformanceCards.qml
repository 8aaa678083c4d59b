import QtQuick
import Kavri

// Revenue and items sold side by side.
Row {
    id: cards

    property string revenue
    property string revenueIcon
    property string itemsSold
    spacing: 12

    SellerPerformanceCard {
        objectName: "revenueCard"
        width: (cards.width - cards.spacing) / 2
        label: "Total Revenue"
        value: cards.revenue
        icon: cards.revenueIcon
        tint: AppContext.theme.secondary
    }
    SellerPerformanceCard {
        objectName: "itemsSoldCard"
        width: (cards.width - cards.spacing) / 2
        label: "Items Sold"
        value: cards.itemsSold
        icon: "shopping_bag"
        tint: AppContext.theme.primary
    }
}
