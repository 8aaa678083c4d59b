pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The handle, the title with the step counter, and the progress bar.
Column {
    id: section

    required property BookingSheet sheet

    spacing: 12

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 40
        height: 4
        radius: 2
        color: AppContext.theme.mutedText
        opacity: 0.5
    }
    Item {
        width: parent.width
        height: Math.max(titleText.implicitHeight, counter.implicitHeight)

        KavriText {
            id: titleText
            objectName: "bookingTitle"
            width: parent.width - counter.width - 12
            text: "Book: " + UserText.isolated(section.sheet.serviceTitle)
            font.pixelSize: 16
            font.bold: true
            elide: Text.ElideRight
        }
        KavriText {
            id: counter
            objectName: "bookingStepCounter"
            anchors.right: parent.right
            text: section.sheet.stepText
            color: AppContext.theme.mutedText
            font.weight: Font.DemiBold
        }
    }
    Rectangle {
        objectName: "bookingProgress"
        width: parent.width
        height: 4
        radius: 2
        color: AppContext.theme.divider

        Rectangle {
            width: parent.width * section.sheet.progress
            height: parent.height
            radius: 2
            color: AppContext.theme.primary
            Behavior on width { NumberAnimation { duration: 200 } }
        }
    }
}
