import QtQuick
import Kavri

// The latest market report's summary.
IntelligencePageCard {
    id: reportCard

    required property IntelligenceDashboardScreenState screenState

    objectName: "reportCard"
    visible: reportCard.screenState.hasReport
    height: reportText.height + 32

    KavriText {
        id: reportText
        objectName: "reportSummary"
        x: 16
        y: 16
        width: parent.width - 32
        text: reportCard.screenState.reportSummary
        wrapMode: Text.Wrap
    }
}
