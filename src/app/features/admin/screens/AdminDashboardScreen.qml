pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The platform's figures and its top sellers.
Page {
    id: root
    objectName: "adminDashboardScreen"

    AdminDashboardScreenState {
        id: screenState
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    header: KavriAppBar {
        title: "Admin Dashboard"
        scrolledUnder: scroller.contentY > scroller.originY
    }

    AdminDashboardShimmer {
        objectName: "dashboardShimmer"
        anchors.fill: parent
        visible: screenState.loading
    }

    KavriText {
        id: dashboardError
        objectName: "dashboardError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !screenState.loading && screenState.errorText !== ""
        text: screenState.errorText

        ReloadShortcut {
            enabled: dashboardError.visible
            onActivated: screenState.refresh()
        }
    }

    PullToRefresh {
        objectName: "dashboardPull"
        anchors.fill: parent
        flickable: scroller
        visible: !screenState.loading && screenState.errorText === ""
        onRefresh: screenState.refresh()

        Flickable {
            id: scroller
            objectName: "dashboardScroller"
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

                AdminKeyMetrics {
                    objectName: "keyMetrics"
                    width: content.width
                    cards: screenState.metricCards
                }
                AdminGrowthCards {
                    objectName: "growthCards"
                    width: content.width
                    cards: screenState.growthCards
                }
                SectionHeading {
                    title: "Platform Overview"
                }
                AdminPlatformStats {
                    objectName: "platformStats"
                    width: content.width
                    blocks: screenState.statBlocks
                }
                SectionHeading {
                    objectName: "topSellersHeading"
                    title: "Top Sellers"
                }
                Shimmer {
                    objectName: "sellersSkeleton"
                    width: content.width
                    height: 250
                    radius: 16
                    visible: screenState.sellers !== null && screenState.sellers.loading
                }
                AdminTopSellers {
                    objectName: "topSellers"
                    width: content.width
                    sellers: screenState.sellers
                    screen: screenState
                    visible: screenState.sellers !== null && !screenState.sellers.loading
                             && screenState.sellers.error === ""
                }
            }
        }
    }
}
