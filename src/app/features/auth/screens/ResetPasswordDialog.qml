import QtQuick
import Kavri

// Asks for the address to send the password-reset link to; answers with the address typed.
ModalDialog {
    id: dialog
    objectName: "resetDialog"

    // The address the field starts with.
    property string email

    function send() {
        dialog.answer(field.text);
    }

    onOpened: field.forceActiveFocus()

    KavriText {
        width: parent.width
        text: "Reset password"
        font.pixelSize: 17
        font.bold: true
    }
    KavriText {
        width: parent.width
        text: "Enter your email and we'll send you a link to reset your password."
        color: AppContext.theme.mutedText
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    KavriTextField {
        id: field
        objectName: "resetEmailField"

        width: parent.width
        text: dialog.email
        iconName: "mail_outline"
        placeholderText: "you@example.com"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: dialog.send()
    }
    Row {
        anchors.right: parent.right
        spacing: 8

        LinkText {
            objectName: "resetCancelButton"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: "Cancel"
            color: AppContext.theme.mutedText
            font.weight: Font.Normal
            onClicked: dialog.close()
        }
        PrimaryButton {
            objectName: "resetSendButton"
            height: 40
            implicitHeight: 40
            leftPadding: 16
            rightPadding: 16
            text: "Send link"
            font.pixelSize: 14
            onClicked: dialog.send()
        }
    }
}
