pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The seller's own figures: revenue and items sold, four counters, and two cards of sample content.
Page {
    id: root
    objectName: "sellerAnalyticsScreen"

    SellerAnalyticsScreenState {
        id: screenState
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    header: KavriAppBar {
        title: "Your Analytics"
        scrolledUnder: scroller.contentY > scroller.originY

        IconButton {
            id: hideRevenueButton
            objectName: "hideRevenueButton"
            name: screenState.toggleIcon
            size: 24
            padding: 12
            color: AppContext.theme.appBarForeground
            Accessible.name: screenState.toggleTooltip
            ToolTip.text: screenState.toggleTooltip
            ToolTip.visible: hideRevenueButton.hovered || hideRevenueButton.visualFocus
            ToolTip.delay: 500
            onClicked: screenState.toggleHideRevenue()
        }
    }

    AnalyticsShimmer {
        objectName: "analyticsShimmer"
        anchors.fill: parent
        visible: screenState.loading
    }

    KavriText {
        id: analyticsError
        objectName: "analyticsError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !screenState.loading && screenState.errorText !== ""
        text: screenState.errorText

        ReloadShortcut {
            enabled: analyticsError.visible
            onActivated: screenState.refresh()
        }
    }

    PullToRefresh {
        id: pull
        objectName: "analyticsPull"
        anchors.fill: parent
        flickable: scroller
        visible: !screenState.loading && screenState.errorText === ""
        onRefresh: screenState.refresh()

        Flickable {
            id: scroller
            objectName: "analyticsScroller"
            anchors.fill: parent
            clip: true
            contentWidth: scroller.width
            contentHeight: content.height + 32
            // Pullable however short the content is.
            flickableDirection: Flickable.VerticalFlick
            ScrollBar.vertical: ScrollBar {}

            StartColumn {
                id: content
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 16

                PerformanceCards {
                    width: content.width
                    revenue: screenState.revenueText
                    revenueIcon: screenState.revenueIcon
                    itemsSold: screenState.itemsSoldText
                }
                StatsGrid {
                    objectName: "statsGrid"
                    width: content.width
                    listings: screenState.listingsText
                    reviews: screenState.reviewsText
                    rating: screenState.ratingText
                    followers: screenState.followersText
                }
                SectionHeading {
                    objectName: "topProductsHeading"
                    title: "Top Performing Products"
                }
                TopProductsCard {
                    objectName: "topProductsCard"
                    width: content.width
                    products: screenState.topProducts
                }
                SectionHeading {
                    title: "Recent Activity"
                }
                RecentActivityCard {
                    objectName: "recentActivityCard"
                    width: content.width
                }
            }
        }
    }

    // Revenue and items sold side by side.
    component PerformanceCards: Row {
        id: cards
        property string revenue
        property string revenueIcon
        property string itemsSold
        spacing: 12

        PerformanceCard {
            objectName: "revenueCard"
            width: (cards.width - cards.spacing) / 2
            label: "Total Revenue"
            value: cards.revenue
            icon: cards.revenueIcon
            tint: AppContext.theme.secondary
        }
        PerformanceCard {
            objectName: "itemsSoldCard"
            width: (cards.width - cards.spacing) / 2
            label: "Items Sold"
            value: cards.itemsSold
            icon: "shopping_bag"
            tint: AppContext.theme.primary
        }
    }

    // Four counters of the seller's metrics in two columns.
    component StatsGrid: Grid {
        id: stats
        property string listings
        property string reviews
        property string rating
        property string followers
        columns: 2
        columnSpacing: 12
        rowSpacing: 12

        StatCard {
            objectName: "listingsStat"
            width: (stats.width - stats.columnSpacing) / 2
            label: "Active Listings"
            value: stats.listings
        }
        StatCard {
            objectName: "reviewsStat"
            width: (stats.width - stats.columnSpacing) / 2
            label: "Total Reviews"
            value: stats.reviews
        }
        StatCard {
            objectName: "ratingStat"
            width: (stats.width - stats.columnSpacing) / 2
            label: "Avg Rating"
            value: stats.rating
        }
        StatCard {
            objectName: "followersStat"
            width: (stats.width - stats.columnSpacing) / 2
            label: "Followers"
            value: stats.followers
        }
    }

    // Fixed sample rows, the same for every seller.
    component TopProductsCard: KavriCard {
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

    // Four identical sample rows.
    component RecentActivityCard: KavriCard {
        id: activityCard
        height: activityRows.height + 16

        Column {
            id: activityRows
            y: 8
            width: activityCard.width

            Repeater {
                model: 4

                Item {
                    width: activityRows.width
                    height: 64

                    Rectangle {
                        id: activityIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        radius: 20
                        color: AppContext.theme.accentTint

                        Icon {
                            anchors.centerIn: parent
                            name: "shopping_bag"
                            size: 20
                            color: AppContext.theme.primary
                        }
                    }
                    StartColumn {
                        anchors.left: activityIcon.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        KavriText {
                            text: "New order received"
                            font.pixelSize: 14
                            font.weight: Font.Medium
                        }
                        KavriText {
                            text: "2 hours ago"
                            font.pixelSize: 12
                            color: AppContext.theme.mutedText
                        }
                    }
                }
            }
        }
    }

    // A tinted icon box, a small grey label and a large bold value.
    component PerformanceCard: KavriCard {
        id: card
        property string label
        property string value
        property string icon
        property color tint
        height: 120

        // The tint, faint, behind the icon.
        Rectangle {
            id: iconBox
            anchors.left: parent.left
            anchors.leftMargin: 16
            y: 16
            width: 40
            height: 40
            radius: 10
            color: card.tint
            opacity: 0.12
        }
        Icon {
            objectName: card.objectName + "Icon"
            anchors.centerIn: iconBox
            name: card.icon
            size: 22
            color: card.tint
        }
        KavriText {
            objectName: card.objectName + "Label"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.bottom: valueText.top
            anchors.bottomMargin: 2
            text: card.label
            font.pixelSize: 12
            color: AppContext.theme.mutedText
        }
        KavriText {
            id: valueText
            objectName: card.objectName + "Value"
            anchors.left: parent.left
            anchors.leftMargin: 16
            width: card.width - 32
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            text: card.value
            elide: Text.ElideRight
            font.pixelSize: 22
            font.weight: Font.Bold
        }
    }

    // The bold value above a small grey label, centred.
    component StatCard: KavriCard {
        id: stat
        property string label
        property string value
        height: 84

        Column {
            anchors.centerIn: parent
            spacing: 4

            KavriText {
                objectName: stat.objectName + "Value"
                anchors.horizontalCenter: parent.horizontalCenter
                text: stat.value
                font.pixelSize: 22
                font.weight: Font.Bold
            }
            KavriText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: stat.label
                font.pixelSize: 12
                color: AppContext.theme.mutedText
            }
        }
    }

    // Placeholders shaped like the content: two blocks side by side, then a grid of four tiles.
    component AnalyticsShimmer: Item {
        id: shimmer

        Column {
            x: 16
            y: 16
            width: shimmer.width - 32
            spacing: 16

            Row {
                id: shimmerTop
                width: parent.width
                spacing: 12
                Repeater {
                    model: 2
                    Shimmer {
                        width: (shimmerTop.width - shimmerTop.spacing) / 2
                        height: 120
                        radius: 16
                    }
                }
            }
            Grid {
                id: shimmerGrid
                width: parent.width
                columns: 2
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: 4
                    Shimmer {
                        width: (shimmerGrid.width - shimmerGrid.columnSpacing) / 2
                        height: 84
                        radius: 16
                    }
                }
            }
        }
    }
}
