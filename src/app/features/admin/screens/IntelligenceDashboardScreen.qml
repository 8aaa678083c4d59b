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
                UserCounterCard {
                    objectName: "userCounterCard"
                    width: content.width
                    cells: screenState.counters
                    visible: screenState.counters.length > 0
                }

                SectionHeading {
                    font.pixelSize: 16
                    title: "Marketplace"
                }
                Row {
                    id: statRow
                    width: content.width
                    spacing: 10

                    StatCard {
                        objectName: "productsStat"
                        width: (statRow.width - 2 * statRow.spacing) / 3
                        label: "Products"
                        value: screenState.productsText
                        icon: "shopping_bag"
                        accent: AppContext.theme.primary
                    }
                    StatCard {
                        objectName: "servicesStat"
                        width: (statRow.width - 2 * statRow.spacing) / 3
                        label: "Services"
                        value: screenState.servicesText
                        icon: "handyman"
                        accent: AppContext.theme.secondary
                    }
                    StatCard {
                        objectName: "usersStat"
                        width: (statRow.width - 2 * statRow.spacing) / 3
                        label: "Users"
                        value: screenState.usersText
                        icon: "people"
                        accent: screenState.warningColor
                    }
                }

                SectionHeading {
                    font.pixelSize: 16
                    title: "AI Usage"
                }
                PageCard {
                    width: content.width
                    height: usageRow.height + 32

                    Row {
                        id: usageRow
                        x: 16
                        y: 16
                        width: parent.width - 32

                        MiniStat {
                            objectName: "callsStat"
                            width: usageRow.width / 3
                            label: "Calls"
                            value: screenState.callsText
                        }
                        MiniStat {
                            objectName: "tokensStat"
                            width: usageRow.width / 3
                            label: "Tokens"
                            value: screenState.tokensText
                        }
                        MiniStat {
                            objectName: "costStat"
                            width: usageRow.width / 3
                            label: "Est. cost"
                            value: screenState.costText
                        }
                    }
                }

                SectionHeading {
                    font.pixelSize: 16
                    title: "Daily Insight"
                }
                PageCard {
                    objectName: "insightCard"
                    width: content.width
                    height: insightColumn.height + 32

                    StartColumn {
                        id: insightColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8

                        EmptyText {
                            objectName: "noInsight"
                            width: insightColumn.width
                            visible: !screenState.hasInsight
                            message: "No insights yet. Generated once the engine is deployed + scheduled."
                        }
                        Row {
                            visible: screenState.hasInsight
                            spacing: 6

                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "auto_awesome"
                                size: 16
                                color: AppContext.theme.primary
                            }
                            KavriText {
                                objectName: "insightDate"
                                anchors.verticalCenter: parent.verticalCenter
                                text: screenState.insightDate
                                font.pixelSize: 12
                                color: AppContext.theme.mutedText
                            }
                        }
                        KavriText {
                            objectName: "insightSummary"
                            width: insightColumn.width
                            visible: screenState.hasInsight
                            text: screenState.insightSummary
                            wrapMode: Text.Wrap
                        }
                    }
                }

                SectionHeading {
                    font.pixelSize: 16
                    objectName: "reportTitle"
                    visible: screenState.hasReport
                    title: "Latest Market Report"
                }
                PageCard {
                    objectName: "reportCard"
                    visible: screenState.hasReport
                    width: content.width
                    height: reportText.height + 32

                    KavriText {
                        id: reportText
                        objectName: "reportSummary"
                        x: 16
                        y: 16
                        width: parent.width - 32
                        text: screenState.reportSummary
                        wrapMode: Text.Wrap
                    }
                }

                SectionHeading {
                    font.pixelSize: 16
                    objectName: "alertsTitle"
                    title: screenState.alertsTitle
                }
                PageCard {
                    objectName: "noAlerts"
                    visible: alertRepeater.count === 0
                    width: content.width
                    height: noAlertsText.height + 32

                    EmptyText {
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

                    AlertTile {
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

    // A full-width card in the surface colour.
    component PageCard: Rectangle {
        color: AppContext.theme.surface
        radius: 16
    }

    component EmptyText: KavriText {
        property string message
        text: message
        wrapMode: Text.Wrap
        color: AppContext.theme.mutedText
    }

    // A tinted icon box, the value large and bold in the accent colour, the label below.
    component StatCard: Rectangle {
        id: stat
        property string label
        property string value
        property string icon
        property color accent
        height: 116
        radius: 16
        color: AppContext.theme.surface

        StartColumn {
            x: 12
            y: 12
            width: stat.width - 24
            spacing: 6

            Item {
                width: 34
                height: 34

                // The colour, faint, behind the icon.
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: stat.accent
                    opacity: 0.12
                }
                Icon {
                    anchors.centerIn: parent
                    name: stat.icon
                    size: 18
                    color: stat.accent
                }
            }
            KavriText {
                objectName: stat.objectName + "Value"
                width: parent.width
                text: stat.value
                elide: Text.ElideRight
                font.pixelSize: 20
                font.weight: Font.Bold
                color: stat.accent
            }
            KavriText {
                text: stat.label
                font.pixelSize: 12
                color: AppContext.theme.mutedText
            }
        }
    }

    // The bold value above a muted label.
    component MiniStat: Column {
        id: mini
        property string label
        property string value
        spacing: 4

        KavriText {
            objectName: mini.objectName + "Value"
            anchors.horizontalCenter: parent.horizontalCenter
            text: mini.value
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        KavriText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: mini.label
            font.pixelSize: 12
            color: AppContext.theme.mutedText
        }
    }

    // One open alert: a bar in its severity's colour, title, body on two lines at most, "Resolve".
    component AlertTile: Rectangle {
        id: tile
        required property string alertId
        required property string title
        required property string body
        required property color barColor
        signal resolve(string alertId)
        height: Math.max(tileText.height, resolveButton.height) + 24
        radius: 12
        color: AppContext.theme.surface
        clip: true

        Rectangle {
            objectName: tile.objectName + "Bar"
            anchors.left: parent.left
            width: 3
            height: tile.height
            color: tile.barColor
        }
        Column {
            id: tileText
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: tile.width - 16 - resolveButton.width - 8
            spacing: 2

            KavriText {
                objectName: tile.objectName + "Title"
                width: parent.width
                text: tile.title
                wrapMode: Text.Wrap
                font.weight: Font.DemiBold
            }
            KavriText {
                objectName: tile.objectName + "Body"
                width: parent.width
                visible: tile.body !== ""
                text: tile.body
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13
                color: AppContext.theme.mutedText
            }
        }
        Button {
            id: resolveButton
            objectName: tile.objectName + "Resolve"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            // A text button in the accent colour.
            highlighted: true
            text: "Resolve"
            onClicked: tile.resolve(tile.alertId)
        }
    }

    // The user counters: a heading and five columns, each a value above a small label.
    component UserCounterCard: Rectangle {
        id: counterCard
        property var cells: []
        height: counterColumn.height + 32
        radius: 16
        color: AppContext.theme.card

        StartColumn {
            id: counterColumn
            x: 16
            y: 16
            width: counterCard.width - 32
            spacing: 12

            KavriText {
                text: "👥 USER COUNTER"
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                color: AppContext.theme.mutedText
            }
            Row {
                id: counterRow
                width: counterColumn.width

                Repeater {
                    model: counterCard.cells

                    Column {
                        id: cell
                        required property var modelData
                        required property int index
                        width: counterRow.width / 5
                        spacing: 2

                        KavriText {
                            objectName: "counterValue" + cell.index
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.modelData.value
                            font.pixelSize: 18
                            font.weight: Font.Bold
                            color: cell.modelData.success ? AppContext.theme.secondary : AppContext.theme.text
                        }
                        KavriText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.modelData.label
                            font.pixelSize: 11
                            color: AppContext.theme.mutedText
                        }
                    }
                }
            }
        }
    }
}
