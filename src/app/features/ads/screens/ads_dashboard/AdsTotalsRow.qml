import QtQuick
import QtQuick.Layouts
import Kavri

// The totals of the filtered campaigns, four cards of one width.
RowLayout {
    id: totals

    required property AdsDashboardScreenState screenState

    objectName: "adStatsRow"
    spacing: 8

    AdTotalCard {
        objectName: "totalImpressions"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        label: "Total Impressions"
        value: totals.screenState.totalImpressions
    }
    AdTotalCard {
        objectName: "totalClicks"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        label: "Total Clicks"
        value: totals.screenState.totalClicks
    }
    AdTotalCard {
        objectName: "totalSpend"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        label: "Total Spend"
        value: totals.screenState.totalSpend
    }
    AdTotalCard {
        objectName: "averageClickRate"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        label: "Avg CTR"
        value: totals.screenState.averageClickRate
    }
}
