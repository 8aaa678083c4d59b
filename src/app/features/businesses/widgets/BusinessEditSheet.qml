pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The owner's edit sheet of a business page; what it loads, saves and deletes is BusinessEditor's.
// It closes with true once a save has written everything, and cannot be dismissed meanwhile.
ModalSheet {
    id: sheet
    objectName: "businessEditSheet"

    required property BusinessEditor editor

    dismissible: !sheet.editor.busy

    Connections {
        target: sheet.editor
        function onFinished(saved) {
            sheet.answer(saved);
        }
    }

    // A very long value shows its first part until the field is clicked, tabbed to or typed in:
    // only then does it take the whole (see UserText), so the sheet opens at once. The editor keeps
    // the whole value meanwhile.
    component EditField: KavriTextField {
        id: edit
        property string key
        property bool taken: false
        readonly property string value: sheet.editor.fields[edit.key] ?? ""
        readonly property bool whole: edit.taken || edit.value.length <= UserText.limit
        objectName: "edit_" + edit.key
        width: parent ? parent.width : 0
        text: edit.whole ? edit.value : UserText.shown(edit.value)
        onTextEdited: sheet.editor.setField(edit.key, edit.text)
        onActiveFocusChanged: {
            if (edit.activeFocus && edit.focusReason !== Qt.OtherFocusReason)
                edit.taken = true;
        }
        Keys.onPressed: edit.taken = true
    }

    component FieldLabel: KavriText {
        color: AppContext.theme.mutedText
        font.pixelSize: 12
    }

    Flickable {
        id: scroller
        objectName: "editScroller"
        width: parent.width
        height: Math.min(body.implicitHeight, sheet.height - 96)
        contentWidth: width
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        StartColumn {
            id: body
            width: scroller.width
            spacing: 10

            KavriText {
                text: "Edit business"
                font.pixelSize: 17
                font.bold: true
            }
            EditField {
                key: "name"
                label: "Business name *"
            }
            FieldLabel {
                text: "Description"
            }
            TextArea {
                id: descriptionArea
                horizontalAlignment: TextEdit.AlignLeft
                readonly property string key: "description"
                property bool taken: false
                readonly property string value: sheet.editor.fields[descriptionArea.key] ?? ""
                readonly property bool whole: descriptionArea.taken || descriptionArea.value.length <= UserText.limit
                objectName: "edit_description"
                width: parent.width
                height: Math.min(implicitHeight, 2 * 20 + 24)
                wrapMode: UserText.hasLongWord(descriptionArea.text) ? TextEdit.WrapAnywhere : TextEdit.Wrap
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 14
                color: AppContext.theme.text
                text: descriptionArea.whole ? descriptionArea.value : UserText.shown(descriptionArea.value)
                onTextChanged: {
                    if (descriptionArea.whole)
                        sheet.editor.setField(descriptionArea.key, descriptionArea.text);
                }
                onActiveFocusChanged: {
                    if (descriptionArea.activeFocus && descriptionArea.focusReason !== Qt.OtherFocusReason)
                        descriptionArea.taken = true;
                }
                Keys.onPressed: descriptionArea.taken = true
            }
            FieldLabel {
                text: "Business type"
            }
            BusinessTypeField {
                objectName: "editTypeField"
                width: parent.width
                form: sheet.editor.extras
            }
            EditField {
                key: "phone"
                label: "Phone"
            }
            EditField {
                key: "whatsapp"
                label: "WhatsApp"
            }
            EditField {
                key: "email"
                label: "Email"
            }
            EditField {
                key: "website"
                label: "Website"
            }
            EditField {
                key: "address"
                label: "Address"
            }
            EditField {
                key: "delivery"
                label: "Delivery / service areas"
            }
            PhotoButton {
                objectName: "editPhotoButton"
                width: parent.width
                text: sheet.editor.photoLabel
                onClicked: sheet.editor.extras.pickPhoto()
            }
            OpeningHoursRow {
                form: sheet.editor.extras
                page: sheet.editor.page
            }
            OpenDayChips {
                width: parent.width
                form: sheet.editor.extras
            }
            PrimaryButton {
                objectName: "saveBusinessButton"
                width: parent.width
                text: "Save changes"
                busy: sheet.editor.busy
                onClicked: sheet.editor.save()
            }
            OutlinedButton {
                objectName: "deleteBusinessButton"
                width: parent.width
                enabled: !sheet.editor.busy
                text: "Delete this business"
                labelColor: AppContext.theme.error
                onClicked: sheet.editor.askDelete()
            }
        }
    }
}
