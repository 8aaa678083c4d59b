pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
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
        scrolledUnder: campaigns.campaignList.contentY > campaigns.campaignList.originY - campaigns.campaignList.topMargin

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
    AdsEmptyView {
        screenState: screenState
    }

    AdsCampaignList {
        id: campaigns
        screenState: screenState
    }
}
