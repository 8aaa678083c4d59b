pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Three counts in a row, each in its colour above a grey label.
Row {
    id: growth

    property var cards: []
    spacing: 12

    Repeater {
        model: growth.cards

        FigureCard {
            id: growthCard
            required property var modelData
            required property int index
            objectName: "growthCard" + growthCard.index
            width: (growth.width - 2 * growth.spacing) / 3
            height: 76
            value: growthCard.modelData.value
            label: growthCard.modelData.label
            valueColor: growthCard.modelData.color
        }
    }
}
