import QtQuick
import Kavri

// Shown when a visitor taps a row that needs an account. The button answers true; the page then
// leads to sign-in.
ModalSheet {
    id: sheet
    objectName: "signInPrompt"
    panelObjectName: "signInPromptPanel"

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "lock"
        size: 44
        color: AppContext.theme.primary
    }
    Gap { size: 12 }
    KavriText {
        objectName: "signInPromptTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Account required"
        font.pixelSize: 19
        font.weight: Font.Bold
    }
    Gap { size: 8 }
    KavriText {
        width: parent.width
        text: "Sign in or create a free account to use this feature."
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: AppContext.theme.mutedText
        font.pixelSize: 14
    }
    Gap { size: 20 }
    PrimaryButton {
        objectName: "signInPromptButton"
        width: parent.width
        text: "Sign in / Create account"
        onClicked: sheet.answer(true)
    }
}
