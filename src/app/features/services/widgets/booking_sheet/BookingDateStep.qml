pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// Step 2: the day and the preferred time; the box opens the month grid.
Column {
    id: section

    required property BookingSheet sheet
    signal pickDate()

    objectName: "dateStep"
    spacing: 10

    BookingStepHeading { text: "Select a date" }
    AbstractButton {
        id: dateBox
        objectName: "dateBox"
        width: parent.width
        height: 52
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: dateBox.clicked()
        Keys.onEnterPressed: dateBox.clicked()
        onClicked: section.pickDate()
        background: Rectangle {
            radius: 12
            color: section.sheet.dateChosen ? AppContext.theme.accentTint : AppContext.theme.inputFill
            border.width: section.sheet.dateChosen ? 1.5 : 1
            border.color: section.sheet.dateChosen ? AppContext.theme.primary : AppContext.theme.outlinedBorder

            FocusRing {
                shown: dateBox.visualFocus
                radius: 14
            }
        }
        contentItem: Row {
            leftPadding: 14
            spacing: 10

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "calendar_today"
                size: 20
                color: section.sheet.dateChosen ? AppContext.theme.primary : AppContext.theme.mutedText
            }
            KavriText {
                objectName: "dateText"
                anchors.verticalCenter: parent.verticalCenter
                text: section.sheet.dateText
                color: section.sheet.dateChosen ? AppContext.theme.text : AppContext.theme.mutedText
                font.weight: section.sheet.dateChosen ? Font.DemiBold : Font.Normal
            }
        }
    }
    Item { width: 1; height: 4 }
    BookingStepHeading { text: "Preferred time (optional)" }
    Flow {
        width: parent.width
        spacing: 8

        Repeater {
            model: section.sheet.timeLabels

            BookingTimeChip {
                required property string modelData
                objectName: "timeChip_" + modelData
                text: modelData
                chosen: section.sheet.selectedTime === modelData
                onClicked: section.sheet.selectTime(modelData)
            }
        }
    }
}
