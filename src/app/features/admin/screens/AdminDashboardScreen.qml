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

    DashboardShimmer {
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

                KeyMetrics {
                    objectName: "keyMetrics"
                    width: content.width
                    cards: screenState.metricCards
                }
                GrowthCards {
                    objectName: "growthCards"
                    width: content.width
                    cards: screenState.growthCards
                }
                SectionHeading {
                    title: "Platform Overview"
                }
                PlatformStatsGrid {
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
                TopSellersList {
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

    // Four metric cards in two columns.
    component KeyMetrics: Grid {
        id: metrics
        property var cards: []
        columns: 2
        columnSpacing: 12
        rowSpacing: 12

        Repeater {
            model: metrics.cards

            MetricCard {
                id: metricCard
                required property var modelData
                required property int index
                objectName: "metricCard" + metricCard.index
                width: (metrics.width - metrics.columnSpacing) / 2
                label: metricCard.modelData.label
                value: metricCard.modelData.value
                subLabel: metricCard.modelData.subLabel
                icon: metricCard.modelData.icon
                tint: metricCard.modelData.color
            }
        }
    }

    // A tinted box with the icon, the grey label, the bold value and a small grey sub-label.
    component MetricCard: KavriCard {
        id: card
        property string label
        property string value
        property string subLabel
        property string icon
        property color tint
        height: cardColumn.height + 32

        StartColumn {
            id: cardColumn
            x: 16
            y: 16
            width: card.width - 32
            spacing: 4

            Item {
                width: 40
                height: 40

                // The colour, faint, behind the icon.
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: card.tint
                    opacity: 0.12
                }
                Icon {
                    anchors.centerIn: parent
                    name: card.icon
                    size: 22
                    color: card.tint
                }
            }
            Item {
                width: 1
                height: 4
            }
            KavriText {
                objectName: card.objectName + "Label"
                text: card.label
                font.pixelSize: 12
                color: AppContext.theme.mutedText
            }
            KavriText {
                objectName: card.objectName + "Value"
                width: cardColumn.width
                text: card.value
                elide: Text.ElideRight
                font.pixelSize: 22
                font.weight: Font.Bold
            }
            KavriText {
                objectName: card.objectName + "Sub"
                width: cardColumn.width
                text: card.subLabel
                elide: Text.ElideRight
                font.pixelSize: 11
                color: AppContext.theme.mutedText
            }
        }
    }

    // Three counts in a row, each in its colour above a grey label.
    component GrowthCards: Row {
        id: growth
        property var cards: []
        spacing: 12

        Repeater {
            model: growth.cards

            KavriCard {
                id: growthCard
                required property var modelData
                required property int index
                objectName: "growthCard" + growthCard.index
                width: (growth.width - 2 * growth.spacing) / 3
                height: 76

                Column {
                    anchors.centerIn: parent
                    spacing: 4

                    KavriText {
                        objectName: growthCard.objectName + "Value"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: growthCard.modelData.value
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        color: growthCard.modelData.color
                    }
                    KavriText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: growthCard.modelData.label
                        font.pixelSize: 12
                        color: AppContext.theme.mutedText
                    }
                }
            }
        }
    }

    // Four figures in two columns, each the bold value above a grey label.
    component PlatformStatsGrid: Grid {
        id: stats
        property var blocks: []
        columns: 2
        columnSpacing: 12
        rowSpacing: 12

        Repeater {
            model: stats.blocks

            KavriCard {
                id: block
                required property var modelData
                required property int index
                objectName: "statBlock" + block.index
                width: (stats.width - stats.columnSpacing) / 2
                height: 76

                Column {
                    anchors.centerIn: parent
                    spacing: 4

                    KavriText {
                        objectName: block.objectName + "Value"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: block.modelData.value
                        font.pixelSize: 20
                        font.weight: Font.Bold
                    }
                    KavriText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: block.modelData.label
                        font.pixelSize: 12
                        color: AppContext.theme.mutedText
                    }
                }
            }
        }
    }

    // One card, one row per seller, thin inset dividers between rows.
    component TopSellersList: KavriCard {
        id: list
        property var sellers: null
        // Formats the figures.
        property AdminDashboardScreenState screen: null
        height: rows.height

        Column {
            id: rows
            width: list.width

            Repeater {
                objectName: "sellerRows"
                model: list.sellers

                Item {
                    id: row
                    required property int index
                    required property string sellerName
                    required property var sellerPhoto
                    required property int totalSales
                    required property double totalRevenue
                    required property double rating
                    objectName: "sellerRow" + row.index
                    width: rows.width
                    height: 72

                    Rectangle {
                        id: avatar
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        radius: 20
                        color: AppContext.theme.accentTint

                        KavriText {
                            objectName: row.objectName + "Initial"
                            anchors.centerIn: parent
                            visible: row.sellerPhoto === undefined
                            text: list.screen.initial(row.sellerName)
                            font.weight: Font.Bold
                            color: AppContext.theme.primary
                        }
                        NetworkImage {
                            anchors.fill: parent
                            visible: row.sellerPhoto !== undefined
                            source: row.sellerPhoto !== undefined ? row.sellerPhoto : ""
                            radius: 20
                            avatar: true
                        }
                    }
                    StartColumn {
                        anchors.left: avatar.right
                        anchors.leftMargin: 12
                        anchors.right: amounts.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        Row {
                            width: parent.width
                            spacing: 4

                            KavriText {
                                id: sellerName
                                objectName: row.objectName + "Name"
                                width: Math.min(implicitWidth, parent.width - 20)
                                text: row.sellerName
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }
                            Icon {
                                anchors.verticalCenter: sellerName.verticalCenter
                                name: "verified"
                                size: 16
                                color: AppContext.theme.primary
                            }
                        }
                        KavriText {
                            objectName: row.objectName + "Sales"
                            text: row.totalSales + " sales"
                            font.pixelSize: 12
                            color: AppContext.theme.mutedText
                        }
                    }
                    Column {
                        id: amounts
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        KavriText {
                            objectName: row.objectName + "Revenue"
                            anchors.right: parent.right
                            text: list.screen.money(row.totalRevenue)
                            font.pixelSize: 15
                            font.weight: Font.Bold
                            color: AppContext.theme.secondary
                        }
                        Row {
                            anchors.right: parent.right
                            spacing: 2

                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "star"
                                size: 14
                                color: AppContext.theme.starDisplay
                            }
                            KavriText {
                                objectName: row.objectName + "Rating"
                                text: list.screen.oneDecimal(row.rating)
                                font.pixelSize: 12
                                color: AppContext.theme.mutedText
                            }
                        }
                    }
                    // None after the last row.
                    Rectangle {
                        objectName: "sellerDivider"
                        visible: row.index < list.sellers.count - 1
                        x: 16
                        width: row.width - 32
                        height: 1
                        anchors.bottom: parent.bottom
                        color: AppContext.theme.divider
                    }
                }
            }
        }
    }

    // Placeholders shaped like the content: a grid of four tiles, then two blocks side by side.
    component DashboardShimmer: Item {
        id: shimmer

        Column {
            x: 16
            y: 16
            width: shimmer.width - 32
            spacing: 16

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
                        height: 120
                        radius: 16
                    }
                }
            }
            Row {
                id: shimmerRow
                width: parent.width
                spacing: 12
                Repeater {
                    model: 2
                    Shimmer {
                        width: (shimmerRow.width - shimmerRow.spacing) / 2
                        height: 100
                        radius: 16
                    }
                }
            }
        }
    }
}
