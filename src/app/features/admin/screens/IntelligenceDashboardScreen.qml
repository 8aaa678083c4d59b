pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The administrators' page: counters, usage, the newest insight and report, and the open alerts.
// Everyone else sees "Admins only.".
Page {
    id: root
    objectName: "intelligenceDashboardScreen"

    IntelligenceDashboardScreenState {
        id: screenState
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    header: KavriAppBar {
        objectName: "intelligenceAppBar"
        title: screenState.title
        scrolledUnder: screenState.admin && scroller.contentY > scroller.originY
    }

    KavriText {
        objectName: "adminsOnly"
        anchors.centerIn: parent
        visible: !screenState.admin
        text: "Admins only."
        color: AppContext.theme.mutedText
    }

    PullToRefresh {
        objectName: "intelligencePull"
        anchors.fill: parent
        flickable: scroller
        visible: screenState.admin
        onRefresh: screenState.refresh()

        Flickable {
            id: scroller
            objectName: "intelligenceScroller"
            anchors.fill: parent
            clip: true
            contentWidth: scroller.width
            contentHeight: content.height + 32
            flickableDirection: Flickable.VerticalFlick
            ScrollBar.vertical: PageScrollBar {
                id: scrollerBar
            }

            StartColumn {
                id: content
                objectName: "intelligenceContent"
                x: 16 + scrollerBar.contentStart
                y: 16
                width: scroller.width - 32 - scrollerBar.room
                spacing: 12

                // Takes no space until the counters are there.
                IntelligenceUserCounterCard {
                    objectName: "userCounterCard"
                    width: content.width
                    cells: screenState.counters
                    visible: screenState.counters.length > 0
                }

                SectionHeading {
                    font.pixelSize: 16
                    title: "Marketplace"
                }
                IntelligenceMarketplaceRow {
                    width: content.width
                    screenState: screenState
                }

                SectionHeading {
                    font.pixelSize: 16
                    title: "AI Usage"
                }
                IntelligenceUsageCard {
                    width: content.width
                    screenState: screenState
                }

                SectionHeading {
                    font.pixelSize: 16
                    title: "Daily Insight"
                }
                IntelligenceInsightCard {
                    width: content.width
                    screenState: screenState
                }

                SectionHeading {
                    font.pixelSize: 16
                    objectName: "reportTitle"
                    visible: screenState.hasReport
                    title: "Latest Market Report"
                }
                IntelligenceReportCard {
                    width: content.width
                    screenState: screenState
                }

                SectionHeading {
                    font.pixelSize: 16
                    objectName: "alertsTitle"
                    title: screenState.alertsTitle
                }
                IntelligencePageCard {
                    objectName: "noAlerts"
                    visible: alertRepeater.count === 0
                    width: content.width
                    height: noAlertsText.height + 32

                    IntelligenceEmptyText {
                        id: noAlertsText
                        objectName: "noAlertsText"
                        x: 16
                        y: 16
                        width: parent.width - 32
                        message: "No open alerts. 🎉"
                    }
                }
                Repeater {
                    id: alertRepeater
                    objectName: "alertTiles"
                    model: screenState.alerts

                    IntelligenceAlertTile {
                        id: alertTile
                        required property int index
                        objectName: "alertTile" + alertTile.index
                        width: content.width
                        onResolve: alertId => screenState.resolve(alertId)
                    }
                }
            }
        }
    }
}
