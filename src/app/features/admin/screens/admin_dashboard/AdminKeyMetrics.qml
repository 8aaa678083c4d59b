pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Four metric cards in two columns.
Grid {
    id: metrics

    property var cards: []
    columns: 2
    columnSpacing: 12
    rowSpacing: 12

    Repeater {
        model: metrics.cards

        AdminMetricCard {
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
