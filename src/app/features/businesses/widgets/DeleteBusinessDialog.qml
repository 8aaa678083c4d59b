import QtQuick
import Kavri

// Asks to type DELETE before a business page is deleted; "Delete" answers with what was typed.
ModalDialog {
    id: dialog
    objectName: "deleteBusinessDialog"

    onOpened: confirmField.forceActiveFocus()

    KavriText {
        width: parent.width
        text: "Delete this business?"
        font.pixelSize: 17
        font.bold: true
    }
    KavriText {
        width: parent.width
        text: "This permanently removes the business page, its menu, team and order history. Your KAVRI account and other listings are NOT affected.\n\nType DELETE to confirm."
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    KavriTextField {
        id: confirmField
        objectName: "deleteConfirmField"
        width: parent.width
        placeholderText: "DELETE"
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
    }
    Row {
        anchors.right: parent.right
        spacing: 8

        LinkText {
            objectName: "deleteCancelButton"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: "Cancel"
            color: AppContext.theme.mutedText
            onClicked: dialog.close()
        }
        LinkText {
            objectName: "deleteConfirmButton"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: "Delete"
            color: AppContext.theme.error
            onClicked: dialog.answer(confirmField.text)
        }
    }
}
