pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// Step 3: notes.
Column {
    id: section

    required property BookingSheet sheet

    objectName: "notesStep"
    spacing: 8

    BookingStepHeading { text: "Add notes (optional)" }
    KavriText {
        width: parent.width
        text: "Describe your requirements, address, or any special instructions."
        color: AppContext.theme.mutedText
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    TextArea {
        id: notesField
        objectName: "notesField"
        horizontalAlignment: TextEdit.AlignLeft
        width: parent.width
        // Five lines, then it scrolls.
        height: Math.min(Math.max(implicitHeight, 2 * 20 + 28), 5 * 20 + 28)
        wrapMode: TextEdit.Wrap
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        font.family: AppContext.theme.fontFamily
        font.pixelSize: 14
        color: AppContext.theme.text
        placeholderText: "e.g. I need you at my home in Kololo at the agreed time..."
        placeholderTextColor: AppContext.theme.mutedText
        // Opens with what a confirmation would send.
        text: section.sheet.keptNotes
        onTextChanged: section.sheet.setNotes(notesField.text)
        background: Rectangle {
            radius: AppContext.theme.inputRadius
            color: AppContext.theme.inputFill
            border.width: notesField.activeFocus ? 1.5 : 0
            border.color: AppContext.theme.inputFocusBorder
        }
    }
}
