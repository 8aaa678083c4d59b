pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The owner's edit sheet of a listing: title, price and description. It closes once the caller's
// save has succeeded; what it checks and says is EditListingEditor's.
ModalSheet {
    id: sheet
    objectName: "editListingSheet"

    required property EditListingEditor editor

    Connections {
        target: sheet.editor
        function onFinished() {
            sheet.answer(true);
        }
    }

    onOpened: titleField.forceActiveFocus()

    Flickable {
        id: scroller
        objectName: "editListingScroller"
        width: parent.width
        height: Math.min(body.implicitHeight, sheet.height - 96)
        contentWidth: width
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: body
            width: scroller.width
            spacing: 12

            KavriText {
                text: "Edit Listing"
                font.pixelSize: 17
                font.bold: true
            }
            // A very long text shows its first part until the field is clicked, tabbed to or typed
            // in: only then does it take the whole (see UserText), so the sheet opens at once.
            KavriTextField {
                id: titleField
                objectName: "editTitleField"

                property bool taken: false
                readonly property bool whole: titleField.taken || sheet.editor.title.length <= UserText.limit
                readonly property string value: titleField.whole ? titleField.text : sheet.editor.title

                width: parent.width
                label: "Title"
                text: titleField.whole ? sheet.editor.title : UserText.shown(sheet.editor.title)
                onActiveFocusChanged: {
                    if (titleField.activeFocus && titleField.focusReason !== Qt.OtherFocusReason)
                        titleField.taken = true;
                }
                Keys.onPressed: titleField.taken = true
            }
            Column {
                width: parent.width
                spacing: 4

                KavriTextField {
                    id: priceField
                    objectName: "editPriceField"
                    width: parent.width
                    label: sheet.editor.priceLabel
                    iconName: "local_offer"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: sheet.editor.priceText
                    onAccepted: sheet.editor.save(titleField.value, descriptionArea.value, priceField.text)
                }
                KavriText {
                    objectName: "editPriceHint"
                    leftPadding: 16
                    text: "Lowering the price notifies buyers who saved it"
                    color: AppContext.theme.mutedText
                    font.pixelSize: 12
                }
            }
            KavriText {
                text: "Description"
                color: AppContext.theme.mutedText
                font.pixelSize: 12
            }
            TextArea {
                id: descriptionArea
                objectName: "editDescriptionField"

                property bool taken: false
                readonly property bool whole: descriptionArea.taken || sheet.editor.description.length <= UserText.limit
                readonly property string value: descriptionArea.whole ? descriptionArea.text : sheet.editor.description

                horizontalAlignment: TextEdit.AlignLeft
                width: parent.width
                // Three lines, then it scrolls.
                height: Math.min(implicitHeight, 3 * 20 + 28)
                wrapMode: UserText.hasLongWord(descriptionArea.text) ? TextEdit.WrapAnywhere : TextEdit.Wrap
                leftPadding: 16
                rightPadding: 16
                topPadding: 14
                bottomPadding: 14
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 14
                color: AppContext.theme.text
                text: descriptionArea.whole ? sheet.editor.description : UserText.shown(sheet.editor.description)
                onActiveFocusChanged: {
                    if (descriptionArea.activeFocus && descriptionArea.focusReason !== Qt.OtherFocusReason)
                        descriptionArea.taken = true;
                }
                Keys.onPressed: descriptionArea.taken = true
                background: Rectangle {
                    radius: AppContext.theme.inputRadius
                    color: AppContext.theme.inputFill
                    border.width: descriptionArea.activeFocus ? 1.5 : 0
                    border.color: AppContext.theme.inputFocusBorder
                }
            }
            PrimaryButton {
                objectName: "saveListingButton"
                width: parent.width
                text: "Save Changes"
                busy: sheet.editor.saving
                onClicked: sheet.editor.save(titleField.value, descriptionArea.value, priceField.text)
            }
        }
    }
}
