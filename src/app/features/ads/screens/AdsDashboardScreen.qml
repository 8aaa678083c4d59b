pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavri

// The seller's ad campaigns: filter chips, the totals of the filtered campaigns and one card each.
// What shows and every text is decided by AdsDashboardScreenState.
Page {
    id: root
    objectName: "adsDashboardScreen"

    readonly property bool dark: AppContext.dark

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    AdsDashboardScreenState {
        id: screenState
    }

    header: KavriAppBar {
        title: "My Ad Campaigns"
        scrolledUnder: list.contentY > list.originY - list.topMargin

        ToolButton {
            objectName: "newAdButton"
            height: 48
            onClicked: screenState.openCreate()
            contentItem: Row {
                spacing: 4

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "add"
                    size: 20
                    color: AppContext.theme.primary
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "New Ad"
                    color: AppContext.theme.primary
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    // A chip of the filter row: accent and white text when chosen, else the card colour with a
    // thin grey border.
    component FilterChip: AbstractButton {
        id: chip

        property bool selected: false

        implicitHeight: 36
        implicitWidth: chip.contentItem.implicitWidth + 32
        background: Rectangle {
            radius: chip.height / 2
            color: chip.selected ? AppContext.theme.primary : AppContext.theme.card
            border.width: chip.selected ? 0 : 1
            border.color: AppContext.theme.outlinedBorder

            FocusRing {
                shown: chip.visualFocus
                radius: chip.height / 2 + 3
            }
        }
        contentItem: KavriText {
            text: chip.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: chip.selected ? AppContext.theme.onPrimary : AppContext.theme.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    // One total: the label above the value, each on one line.
    component StatCard: KavriCard {
        id: stat

        property string label
        property string value

        implicitHeight: statColumn.implicitHeight + 24

        Column {
            id: statColumn
            x: 8
            y: 12
            width: stat.width - 16
            spacing: 4

            KavriText {
                width: parent.width
                text: stat.label
                elide: Text.ElideRight
                color: AppContext.theme.mutedText
                font.pixelSize: 11
            }
            KavriText {
                objectName: stat.objectName + "Value"
                width: parent.width
                text: stat.value
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.Bold
            }
        }
    }

    // One figure of a card: the value in the accent colour above a small grey label.
    component MiniStat: Column {
        id: mini

        property string label
        property string value

        spacing: 2

        KavriText {
            objectName: mini.objectName + "Value"
            width: mini.width
            horizontalAlignment: Text.AlignHCenter
            text: mini.value
            elide: Text.ElideRight
            color: AppContext.theme.primary
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        KavriText {
            width: mini.width
            horizontalAlignment: Text.AlignHCenter
            text: mini.label
            color: AppContext.theme.mutedText
            font.pixelSize: 11
        }
    }

    // An outlined action of a card: an icon and a label in one colour.
    component CardButton: AbstractButton {
        id: action

        property string iconName
        property color tint

        implicitHeight: 44
        Keys.onReturnPressed: action.clicked()
        Keys.onEnterPressed: action.clicked()
        background: Rectangle {
            radius: AppContext.theme.buttonRadius
            color: "transparent"
            border.width: 1
            border.color: action.tint === AppContext.theme.error ? AppContext.theme.error : AppContext.theme.outlinedBorder

            FocusRing {
                shown: action.visualFocus
                radius: AppContext.theme.buttonRadius + 3
            }
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 6

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: action.iconName
                    size: 18
                    color: action.tint
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: action.text
                    color: action.tint
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    // The first load: five placeholder blocks.
    Column {
        objectName: "adShimmer"
        visible: screenState.phase === "loading"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        Repeater {
            model: 5

            Shimmer {
                width: parent.width
                height: 200
                radius: 16
            }
        }
    }

    // A failed load; pulling it loads again.
    PullToRefresh {
        objectName: "adErrorRefresh"
        visible: screenState.phase === "error"
        anchors.fill: parent
        onRefresh: screenState.refresh()

        Flickable {
            anchors.fill: parent
            contentHeight: height
            boundsBehavior: Flickable.DragOverBounds

            KavriText {
                objectName: "adError"
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screenState.errorText
            }
        }
    }

    // No campaign under the filter; pulling it loads again.
    PullToRefresh {
        objectName: "adEmptyRefresh"
        visible: screenState.phase === "empty"
        anchors.fill: parent
        onRefresh: screenState.refresh()

        Flickable {
            anchors.fill: parent
            contentHeight: height
            boundsBehavior: Flickable.DragOverBounds

            Column {
                objectName: "adEmptyState"
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 12

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 88
                    height: 88
                    radius: 44
                    color: AppContext.theme.accentTint

                    Icon {
                        anchors.centerIn: parent
                        name: "trending_up"
                        size: 44
                        color: AppContext.theme.primary
                    }
                }
                KavriText {
                    objectName: "adEmptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screenState.emptyTitle
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                KavriText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Boost your visibility with an ad campaign"
                    color: AppContext.theme.mutedText
                    font.pixelSize: 14
                }
                Gap { size: 8 }
                AbstractButton {
                    id: firstAd
                    objectName: "createFirstAdButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    leftPadding: 24
                    rightPadding: 24
                    implicitHeight: 48
                    text: "Create Your First Ad"
                    onClicked: screenState.openCreate()
                    Keys.onReturnPressed: firstAd.clicked()
                    Keys.onEnterPressed: firstAd.clicked()
                    background: Rectangle {
                        radius: AppContext.theme.buttonRadius
                        color: AppContext.theme.buttonBackground

                        FocusRing {
                            shown: firstAd.visualFocus
                            radius: AppContext.theme.buttonRadius + 3
                        }
                    }
                    contentItem: Row {
                    spacing: 8

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "add"
                        size: 20
                        color: AppContext.theme.buttonText
                    }
                    KavriText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: firstAd.text
                        color: AppContext.theme.buttonText
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    }
                }
            }
        }
    }

    PullToRefresh {
        objectName: "adListRefresh"
        visible: screenState.phase === "list"
        anchors.fill: parent
        onRefresh: screenState.refresh()

        Flickable {
            id: list
            objectName: "adList"
            anchors.fill: parent
            clip: true
            contentWidth: list.width
            contentHeight: listColumn.height + 32
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: listColumn
                y: 16
                width: list.width
                spacing: 16

                Flickable {
                    id: filterRow
                    objectName: "adFilterRow"
                    x: 16
                    width: parent.width - 32
                    height: 36
                    contentWidth: chips.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    Row {
                        id: chips
                        // At least as wide as the strip, so a right-to-left layout starts the chips at the right.
                        width: Math.max(chips.implicitWidth, filterRow.width)
                        spacing: 8

                        Repeater {
                            model: [
                                { key: "all", label: "All" },
                                { key: "active", label: "Active" },
                                { key: "paused", label: "Paused" },
                                { key: "completed", label: "Completed" }
                            ]

                            FilterChip {
                                required property var modelData
                                objectName: "filter-" + modelData.key
                                text: modelData.label
                                selected: screenState.filter === modelData.key
                                onClicked: screenState.filter = modelData.key
                            }
                        }
                    }
                }

                RowLayout {
                    objectName: "adStatsRow"
                    x: 16
                    width: parent.width - 32
                    spacing: 8

                    StatCard {
                        objectName: "totalImpressions"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Total Impressions"
                        value: screenState.totalImpressions
                    }
                    StatCard {
                        objectName: "totalClicks"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Total Clicks"
                        value: screenState.totalClicks
                    }
                    StatCard {
                        objectName: "totalSpend"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Total Spend"
                        value: screenState.totalSpend
                    }
                    StatCard {
                        objectName: "averageClickRate"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Avg CTR"
                        value: screenState.averageClickRate
                    }
                }

                Repeater {
                    model: screenState.cards

                    KavriCard {
                        id: card

                        required property int index
                        required property string adId
                        required property string title
                        required property string imageUrl
                        required property string daysLeft
                        required property string statusText
                        required property color statusColor
                        required property string impressions
                        required property string clicks
                        required property string clickRate
                        required property string spend
                        required property bool pausable

                        objectName: "adCard-" + card.index
                        x: 16
                        width: list.width - 32
                        height: cardColumn.implicitHeight
                        clip: true

                        Column {
                            id: cardColumn
                            width: parent.width

                            NetworkImage {
                                objectName: "adImage"
                                visible: card.imageUrl.length > 0
                                width: parent.width
                                height: card.imageUrl.length > 0 ? 140 : 0
                                source: card.imageUrl
                                radius: AppContext.theme.cardRadius
                                topCornersOnly: true
                            }

                            Column {
                                width: parent.width
                                padding: 16
                                spacing: 16

                                RowLayout {
                                    width: parent.width - 32
                                    spacing: 12

                                    Column {
                                        Layout.fillWidth: true
                                        spacing: 4

                                        KavriText {
                                            objectName: "adTitle"
                                            width: parent.width
                                            text: card.title
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            font.pixelSize: 16
                                            font.weight: Font.Bold
                                        }
                                        KavriText {
                                            objectName: "adDaysLeft"
                                            width: parent.width
                                            text: card.daysLeft
                                            color: AppContext.theme.mutedText
                                            font.pixelSize: 13
                                        }
                                    }
                                    Item {
                                        objectName: "adStatusPill"
                                        implicitWidth: pillText.implicitWidth + 20
                                        implicitHeight: pillText.implicitHeight + 8

                                        Rectangle {
                                            anchors.fill: parent
                                            radius: height / 2
                                            color: card.statusColor
                                            opacity: 0.12
                                        }
                                        KavriText {
                                            id: pillText
                                            objectName: "adStatus"
                                            anchors.centerIn: parent
                                            text: card.statusText
                                            color: card.statusColor
                                            font.pixelSize: 11
                                            font.weight: Font.Bold
                                        }
                                    }
                                }

                                Row {
                                    width: parent.width - 32

                                    MiniStat {
                                        objectName: "adImpressions"
                                        width: parent.width / 4
                                        label: "Impressions"
                                        value: card.impressions
                                    }
                                    MiniStat {
                                        objectName: "adClicks"
                                        width: parent.width / 4
                                        label: "Clicks"
                                        value: card.clicks
                                    }
                                    MiniStat {
                                        objectName: "adClickRate"
                                        width: parent.width / 4
                                        label: "CTR"
                                        value: card.clickRate
                                    }
                                    MiniStat {
                                        objectName: "adSpend"
                                        width: parent.width / 4
                                        label: "Spend"
                                        value: card.spend
                                    }
                                }

                                RowLayout {
                                    width: parent.width - 32
                                    spacing: 12

                                    CardButton {
                                        objectName: "adToggleButton"
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 1
                                        text: card.pausable ? "Pause" : "Resume"
                                        iconName: card.pausable ? "pause" : "play_arrow"
                                        tint: AppContext.theme.text
                                        onClicked: screenState.toggle(card.adId)
                                    }
                                    CardButton {
                                        objectName: "adDeleteButton"
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 1
                                        text: "Delete"
                                        iconName: "delete_outline"
                                        tint: AppContext.theme.error
                                        onClicked: screenState.remove(card.adId)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
