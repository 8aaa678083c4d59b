import QtQuick
import QtQuick.Controls
import Kavri

// Tells a visitor that creating needs an account. "Sign Up / Log In" answers; "Not now" only closes.
ModalDialog {
    id: dialog
    objectName: "signUpRequiredDialog"

    Row {
        spacing: 10

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "lock"
            size: 22
            color: AppContext.theme.primary
        }
        KavriText {
            objectName: "signUpRequiredTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: "Sign Up Required"
            font.pixelSize: 17
            font.weight: Font.Bold
        }
    }
    KavriText {
        width: parent.width
        text: "You need a free KAVRI account to create listings, open a shop, or post services."
        wrapMode: Text.Wrap
        color: AppContext.theme.mutedText
        font.pixelSize: 14
        lineHeight: 1.5
    }
    Row {
        anchors.right: parent.right
        spacing: 8

        LinkText {
            objectName: "signUpNotNow"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: "Not now"
            color: AppContext.theme.mutedText
            onClicked: dialog.close()
        }
        AbstractButton {
            id: signUpButton
            objectName: "signUpLogIn"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 16
            rightPadding: 16
            implicitHeight: 40
            text: "Sign Up / Log In"
            focusPolicy: Qt.StrongFocus
            onClicked: dialog.answer(true)
            Keys.onReturnPressed: signUpButton.clicked()
            Keys.onEnterPressed: signUpButton.clicked()
            background: Rectangle {
                radius: AppContext.theme.buttonRadius
                color: AppContext.theme.primary

                FocusRing {
                    shown: signUpButton.visualFocus
                    radius: AppContext.theme.buttonRadius + 3
                }
            }
            contentItem: KavriText {
                text: signUpButton.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: AppContext.theme.onPrimary
                font.pixelSize: 14
                font.weight: Font.Bold
            }
        }
    }
}
