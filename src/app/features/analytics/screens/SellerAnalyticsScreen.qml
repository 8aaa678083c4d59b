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

    SellerAnalyticsShimmer {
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

                SellerPerformanceCards {
                    width: content.width
                    revenue: screenState.revenueText
                    revenueIcon: screenState.revenueIcon
                    itemsSold: screenState.itemsSoldText
                }
                SellerStatsGrid {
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
                SellerTopProductsCard {
                    objectName: "topProductsCard"
                    width: content.width
                    products: screenState.topProducts
                }
                SectionHeading {
                    title: "Recent Activity"
                }
                SellerRecentActivityCard {
                    objectName: "recentActivityCard"
                    width: content.width
                }
            }
        }
    }
}
