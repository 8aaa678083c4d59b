pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The campaigns under the filter: the chips, the totals and one card each; pulling it loads again.
PullToRefresh {
    id: view

    required property AdsDashboardScreenState screenState
    // The app bar darkens once this scrolls.
    readonly property Flickable campaignList: list

    objectName: "adListRefresh"
    visible: view.screenState.phase === "list"
    anchors.fill: parent
    onRefresh: view.screenState.refresh()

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

            AdsFilterRow {
                x: 16
                width: parent.width - 32
                screenState: view.screenState
            }
            AdsTotalsRow {
                x: 16
                width: parent.width - 32
                screenState: view.screenState
            }
            Repeater {
                model: view.screenState.cards

                AdCampaignCard {
                    x: 16
                    width: list.width - 32
                    screenState: view.screenState
                }
            }
        }
    }
}
