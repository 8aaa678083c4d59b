pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kavri

// The report sheet: one reason out of the list (the first to start with) and optional details.
// "Send report" answers {reason, details}; dismissing it answers nothing.
ModalSheet {
    id: sheet
    objectName: "reportSheet"
    panelObjectName: "reportPanel"

    required property string heading
    required property list<string> reasons
    property string reason: sheet.reasons.length > 0 ? sheet.reasons[0] : ""

    function send() {
        sheet.answer({ "reason": sheet.reason, "details": detailsField.text });
    }

    KavriText {
        objectName: "reportHeading"
        width: parent.width
        text: sheet.heading
        font.pixelSize: 18
        font.bold: true
        elide: Text.ElideRight
    }
    Gap { size: 4 }
    KavriText {
        width: parent.width
        text: "Reports are anonymous and reviewed by the KAVRI team."
        color: AppContext.theme.mutedText
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    Gap { size: 8 }
    Repeater {
        model: sheet.reasons

        RadioButton {
            id: reasonRow
            required property string modelData
            required property int index
            Material.accent: AppContext.theme.primary

            objectName: "reportReason" + reasonRow.index
            width: reasonRow.parent ? reasonRow.parent.width : 0
            height: 40
            topPadding: 0
            bottomPadding: 0
            leftPadding: 0
            text: reasonRow.modelData
            font.family: AppContext.theme.fontFamily
            font.pixelSize: 14
            checked: sheet.reason === reasonRow.modelData
            onClicked: sheet.reason = reasonRow.modelData
        }
    }
    Gap { size: 8 }
    KavriTextField {
        id: detailsField
        objectName: "reportDetailsField"
        width: parent.width
        placeholderText: "Add details (optional)"
        Keys.onReturnPressed: sheet.send()
        Keys.onEnterPressed: sheet.send()
    }
    Gap { size: 16 }
    PrimaryButton {
        id: sendButton
        objectName: "sendReportButton"
        width: parent.width
        text: "Send report"
        onClicked: sheet.send()
        background: Rectangle {
            radius: AppContext.theme.buttonRadius
            color: AppContext.theme.error

            FocusRing {
                shown: sendButton.visualFocus
                radius: AppContext.theme.buttonRadius + 3
            }
        }
    }
}
