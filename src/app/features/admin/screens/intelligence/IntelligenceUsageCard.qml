import QtQuick
import Kavri

// The AI usage: calls, tokens and the estimated cost.
IntelligencePageCard {
    id: usageCard

    required property IntelligenceDashboardScreenState screenState

    height: usageRow.height + 32

    Row {
        id: usageRow
        x: 16
        y: 16
        width: parent.width - 32

        IntelligenceMiniStat {
            objectName: "callsStat"
            width: usageRow.width / 3
            label: "Calls"
            value: usageCard.screenState.callsText
        }
        IntelligenceMiniStat {
            objectName: "tokensStat"
            width: usageRow.width / 3
            label: "Tokens"
            value: usageCard.screenState.tokensText
        }
        IntelligenceMiniStat {
            objectName: "costStat"
            width: usageRow.width / 3
            label: "Est. cost"
            value: usageCard.screenState.costText
        }
    }
}
