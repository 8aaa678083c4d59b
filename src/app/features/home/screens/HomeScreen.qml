pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kavri

// The home tab: one scrolling feed of the search field, the banners, the category chips, the two
// shortcuts and up to four listing sections. What each section shows is decided by HomeScreenState.
Page {
    id: root
    objectName: "homeScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    HomeScreenState {
        id: screenState
    }

    header: HomeAppBar {
        onSearchClicked: screenState.openSearch()
        onSettingsClicked: screenState.open("/settings")
    }

    PullToRefresh {
        anchors.fill: parent
        onRefresh: screenState.refresh()

        Flickable {
            id: feed
            objectName: "homeFeed"
            anchors.fill: parent
            contentWidth: feed.width
            contentHeight: sections.height
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: PageScrollBar {
                id: feedBar
            }

            Column {
                id: sections
                objectName: "homeSections"
                x: feedBar.contentStart
                width: feed.width - feedBar.room
                topPadding: 12
                spacing: 16

                HomeSearchBar {
                    x: 16
                    width: sections.width - 32
                    onActivated: screenState.openSearch()
                }

                BannerSlider {
                    width: sections.width
                    banners: screenState.banners
                    onOpened: route => screenState.open(route)
                }

                CategoryChips {
                    width: sections.width
                    leftMargin: 16
                    rightMargin: 16
                }

                QuickAccessRow {
                    x: 16
                    width: sections.width - 32
                    screen: screenState
                }

                // Recommended: only once loaded with at least one product.
                Column {
                    objectName: "recommendedSection"
                    visible: screenState.recommendedShown
                    width: sections.width
                    spacing: 8

                    Header {
                        objectName: "recommendedHeader"
                        title: AppContext.translator.call("home.recommended")
                        screen: screenState
                    }
                    ProductRow {
                        id: recommendedRow
                        objectName: "recommendedRow"
                        width: recommendedRowSight.shown ? sections.width : 0
                        height: 248
                        model: screenState.recommended
                    }
                    RowSight {
                        id: recommendedRowSight
                        page: feed
                        row: recommendedRow
                    }
                }

                Column {
                    objectName: "trendingSection"
                    width: sections.width
                    spacing: 8

                    Header {
                        objectName: "trendingHeader"
                        title: AppContext.translator.call("home.trendingNear")
                        screen: screenState
                    }
                    HorizontalShimmer {
                        objectName: "trendingShimmer"
                        loading: screenState.trending !== null && screenState.trendingSection === HomeScreenState.Loading
                        rowHeight: 248
                    }
                    EmptySection {
                        objectName: "trendingEmpty"
                        visible: screenState.trendingSection === HomeScreenState.Empty
                        width: sections.width
                        message: AppContext.translator.call("home.empty")
                    }
                    ProductRow {
                        id: trendingRow
                        objectName: "trendingRow"
                        visible: screenState.trendingSection === HomeScreenState.Filled
                        width: trendingRowSight.shown ? sections.width : 0
                        height: 248
                        model: screenState.trending
                    }
                    RowSight {
                        id: trendingRowSight
                        page: feed
                        row: trendingRow
                    }
                }

                Column {
                    objectName: "servicesSection"
                    width: sections.width
                    spacing: 8

                    Header {
                        objectName: "servicesHeader"
                        title: AppContext.translator.call("home.topServices")
                        screen: screenState
                    }
                    HorizontalShimmer {
                        objectName: "servicesShimmer"
                        loading: screenState.services !== null && screenState.servicesSection === HomeScreenState.Loading
                        rowHeight: 188
                    }
                    EmptySection {
                        objectName: "servicesEmpty"
                        visible: screenState.servicesSection === HomeScreenState.Empty
                        width: sections.width
                        message: AppContext.translator.call("home.noServices")
                    }
                    ServiceRow {
                        id: servicesRow
                        objectName: "servicesRow"
                        visible: screenState.servicesSection === HomeScreenState.Filled
                        width: servicesRowSight.shown ? sections.width : 0
                        height: 188
                        model: screenState.services
                    }
                    RowSight {
                        id: servicesRowSight
                        page: feed
                        row: servicesRow
                    }
                }

                Column {
                    objectName: "justListedSection"
                    width: sections.width
                    spacing: 8

                    Header {
                        objectName: "justListedHeader"
                        title: AppContext.translator.call("home.justListed")
                        screen: screenState
                    }
                    GridShimmer {
                        objectName: "justListedShimmer"
                        loading: screenState.justListed !== null
                                 && screenState.justListedSection === HomeScreenState.Loading
                        width: sections.width
                    }
                    // Empty: the header alone.
                    PageWindow {
                        visible: screenState.justListedSection === HomeScreenState.Filled
                        width: sections.width
                        page: feed
                        view: justListed

                        ProductGrid {
                            id: justListed
                            objectName: "justListedGrid"
                            width: parent.width
                            model: screenState.justListed
                        }
                    }
                }

                Item {
                    width: 1
                    height: 100 - sections.spacing
                }
            }
        }
    }

    // Whether any part of a horizontal row is in the feed's sight. Out of sight the row is 0 wide with
    // no cache, so it builds no cards until it is scrolled to.
    component RowSight: Binding {
        id: sight

        required property Flickable page
        required property ListView row
        readonly property real offset: {
            void sight.page.contentHeight;
            void sight.row.y;
            void sight.row.parent.y;
            return sight.row.mapToItem(sight.page.contentItem, 0, 0).y;
        }
        readonly property bool shown: sight.offset < sight.page.contentY + sight.page.height
                                      && sight.offset + sight.row.height > sight.page.contentY

        target: sight.row
        property: "cacheBuffer"
        value: 0
        when: !sight.shown
    }

    // A section's title; "See all" opens search.
    component Header: SectionHeader {
        id: sectionHeader

        property HomeScreenState screen

        x: 16
        width: sectionHeader.parent ? sectionHeader.parent.width - 32 : 0
        onSeeAll: sectionHeader.screen.open("/search")
    }

    // The shortcuts to properties and businesses.
    component QuickAccessRow: Row {
        id: quickRow

        property HomeScreenState screen

        spacing: 12

        QuickAccessCard {
            objectName: "propertiesShortcut"
            labelName: "propertiesLabel"
            width: (quickRow.width - quickRow.spacing) / 2
            iconName: "home_work"
            tint: AppContext.theme.primary
            label: AppContext.translator.call("nav.properties")
            onClicked: quickRow.screen.open("/properties")
        }
        QuickAccessCard {
            objectName: "businessesShortcut"
            labelName: "businessesLabel"
            width: (quickRow.width - quickRow.spacing) / 2
            iconName: "storefront"
            tint: AppContext.theme.secondary
            label: AppContext.translator.call("nav.businesses")
            onClicked: quickRow.screen.open("/businesses")
        }
    }

    component QuickAccessCard: AbstractButton {
        id: quickCard

        property string iconName
        property string labelName
        property color tint
        property string label

        implicitHeight: 62
        focusPolicy: Qt.TabFocus
        Accessible.name: quickCard.label
        Keys.onReturnPressed: quickCard.clicked()

        background: Rectangle {
            radius: 14
            color: AppContext.theme.card
            border.color: AppContext.theme.divider

            FocusRing {
                shown: quickCard.visualFocus
                radius: 17
            }
        }
        // Laid out directly on the button: the content has ids of its own.
        Item {
            anchors.fill: parent

            Item {
                id: iconBox
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38

                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: quickCard.tint
                    opacity: 0.12
                }
                Icon {
                    anchors.centerIn: parent
                    name: quickCard.iconName
                    size: 20
                    color: quickCard.tint
                }
            }
            KavriText {
                objectName: quickCard.labelName
                anchors.left: iconBox.right
                anchors.leftMargin: 10
                anchors.right: chevron.left
                anchors.verticalCenter: parent.verticalCenter
                text: quickCard.label
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            // In a box that follows the layout: icons keep their own drawing right to left.
            Item {
                id: chevron
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20

                Icon {
                    anchors.centerIn: parent
                    name: "chevron_right"
                    size: 20
                    color: AppContext.theme.mutedText
                }
            }
        }
    }

    // What an empty section shows: an inbox icon above the message.
    component EmptySection: Item {
        id: emptySection

        property string message

        height: 100

        Column {
            anchors.centerIn: parent
            spacing: 6

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "inbox"
                size: 32
                color: AppContext.theme.mutedText
            }
            KavriText {
                objectName: "emptyMessage"
                anchors.horizontalCenter: parent.horizontalCenter
                text: emptySection.message
                color: AppContext.theme.mutedText
                font.pixelSize: 13
            }
        }
    }

    // Placeholders exist only while their section loads. The sections are known once the state has
    // made its lists; before that, none is built (and thrown away a moment later).

    // Four boxes as high as the row they stand for.
    component HorizontalShimmer: Row {
        id: rowShimmer

        property real rowHeight: 248
        property bool loading

        x: 16
        spacing: 12
        visible: rowShimmer.loading

        Repeater {
            model: rowShimmer.loading ? 4 : 0
            Shimmer {
                width: 160
                height: rowShimmer.rowHeight
                radius: 14
            }
        }
    }

    // Six boxes laid out like the grid's cards.
    component GridShimmer: Grid {
        id: gridShimmer

        readonly property real cellWidth: (gridShimmer.width - 32 - 12) / 2
        property bool loading

        leftPadding: 16
        columns: 2
        spacing: 12
        visible: gridShimmer.loading

        Repeater {
            model: gridShimmer.loading ? 6 : 0
            Shimmer {
                width: gridShimmer.cellWidth
                height: gridShimmer.cellWidth / 0.72
                radius: 14
            }
        }
    }
}
