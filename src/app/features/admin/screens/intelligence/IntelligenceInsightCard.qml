import QtQuick
import Kavri

// The newest daily insight with its date, or a note that there is none yet.
IntelligencePageCard {
    id: insightCard

    required property IntelligenceDashboardScreenState screenState

    objectName: "insightCard"
    height: insightColumn.height + 32

    StartColumn {
        id: insightColumn
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        IntelligenceEmptyText {
            objectName: "noInsight"
            width: insightColumn.width
            visible: !insightCard.screenState.hasInsight
            message: "No insights yet. Generated once the engine is deployed + scheduled."
        }
        Row {
            visible: insightCard.screenState.hasInsight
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
                text: insightCard.screenState.insightDate
                font.pixelSize: 12
                color: AppContext.theme.mutedText
            }
        }
        KavriText {
            objectName: "insightSummary"
            width: insightColumn.width
            visible: insightCard.screenState.hasInsight
            text: insightCard.screenState.insightSummary
            wrapMode: Text.Wrap
        }
    }
}
