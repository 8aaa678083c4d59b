pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The profile tab: the shop header scrolls away, the tab bar stays pinned at the top, and the chosen
// tab's grid (or its prompt, empty state or spinner) scrolls beneath it.
Page {
    id: root
    objectName: "profileScreen"

    required property int initialTab

    ProfileScreenState {
        id: screenState
        initialTab: root.initialTab
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    Spinner {
        objectName: "profileSpinner"
        anchors.centerIn: parent
        size: 32
        stroke: 3
        visible: screenState.phase === "loading"
    }

    KavriText {
        objectName: "profileError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: screenState.phase === "error"
        text: screenState.errorText
    }

    // The page scrolls as one: the header, room for the pinned tab bar, then the chosen tab.
    Flickable {
        id: scroller
        objectName: "profileScroller"

        readonly property bool mine: screenState.currentTab === 0
        readonly property string tabPhase: scroller.mine ? screenState.listingsPhase : screenState.savedPhase

        anchors.fill: parent
        visible: screenState.phase === "page"
        clip: true
        contentWidth: scroller.width
        contentHeight: pageColumn.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: pageColumn
            width: scroller.width

            ProfileHeader {
                width: pageColumn.width
                shop: screenState
                page: root
            }
            Item {
                id: tabRoom
                width: 1
                height: tabs.height + 12
            }
            ProfileGrid {
                x: 16
                width: pageColumn.width - 32
                page: scroller
                screenState: screenState
                screen: root
                mine: scroller.mine
                tabPhase: scroller.tabPhase
            }
            ProfileTabState {
                width: pageColumn.width
                screenState: screenState
                mine: scroller.mine
                tabPhase: scroller.tabPhase
                roomHeight: Math.max(340, scroller.height - tabRoom.height)
            }
        }
    }

    // Pinned under the top once the header has scrolled away.
    ProfileTabBar {
        id: tabs
        objectName: "profileTabs"
        visible: scroller.visible
        width: parent.width
        y: Math.max(0, tabRoom.y - scroller.contentY)
        screenState: screenState
    }
}
