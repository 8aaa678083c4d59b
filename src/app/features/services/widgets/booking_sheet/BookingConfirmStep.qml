pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Step 4: the summary.
Column {
    id: section

    required property BookingSheet sheet

    objectName: "confirmStep"
    spacing: 12

    BookingStepHeading { text: "Booking Summary" }
    Rectangle {
        width: parent.width
        height: summary.implicitHeight + 8
        radius: 12
        color: AppContext.theme.inputFill

        Column {
            id: summary
            x: 14
            y: 4
            width: parent.width - 28

            Repeater {
                model: section.sheet.summaryRows

                Column {
                    id: summaryRow
                    required property var modelData
                    required property int index
                    width: parent?.width ?? 0

                    Rectangle {
                        visible: summaryRow.index > 0
                        width: parent.width
                        height: 1
                        color: AppContext.theme.divider
                    }
                    Item {
                        width: parent.width
                        height: Math.max(rowLabel.implicitHeight, rowValue.implicitHeight) + 20

                        KavriText {
                            id: rowLabel
                            anchors.verticalCenter: parent.verticalCenter
                            text: summaryRow.modelData.label
                            color: AppContext.theme.mutedText
                            font.pixelSize: 13
                        }
                        KavriText {
                            id: rowValue
                            objectName: "summary_" + summaryRow.modelData.label
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - rowLabel.width - 16)
                            horizontalAlignment: Text.AlignRight
                            text: summaryRow.modelData.value
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
    Rectangle {
        width: parent.width
        height: noteRow.implicitHeight + 20
        radius: 12
        color: AppContext.theme.accentTint

        Row {
            id: noteRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24
            spacing: 8

            Icon {
                name: "info_outline"
                size: 18
                color: AppContext.theme.primary
            }
            KavriText {
                width: parent.width - 26
                text: "The provider will confirm or suggest a new time. You'll be notified."
                color: AppContext.theme.primary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }
    KavriText {
        objectName: "bookingFailure"
        width: parent.width
        visible: section.sheet.failureText !== ""
        text: section.sheet.failureText
        color: AppContext.theme.error
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
}
