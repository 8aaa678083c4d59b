import QtQuick
import QtQuick.Controls
import Kavri

// A yes-or-no question about the account (signing out, deleting it): the red button answers yes;
// "Cancel", Esc or a press outside answer nothing. `danger` draws the title in red too.
ModalDialog {
    id: dialog
    objectName: "accountConfirmDialog"
    cardObjectName: "accountConfirmCard"

    required property string title
    required property string message
    required property string confirmLabel
    property bool danger: false

    KavriText {
        objectName: "accountConfirmTitle"
        width: parent.width
        text: dialog.title
        color: dialog.danger ? AppContext.theme.error : AppContext.theme.text
        font.pixelSize: 18
        font.weight: Font.Bold
    }
    KavriText {
        objectName: "accountConfirmMessage"
        width: parent.width
        text: dialog.message
        wrapMode: Text.Wrap
        color: AppContext.theme.mutedText
        font.pixelSize: 14
        lineHeight: 1.4
    }
    Row {
        anchors.right: parent.right
        spacing: 8

        LinkText {
            objectName: "accountConfirmCancel"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: "Cancel"
            color: AppContext.theme.mutedText
            onClicked: dialog.close()
        }
        AbstractButton {
            id: confirm
            objectName: "accountConfirmYes"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 18
            rightPadding: 18
            implicitHeight: 40
            text: dialog.confirmLabel
            focusPolicy: Qt.StrongFocus
            onClicked: dialog.answer(true)
            Keys.onReturnPressed: confirm.clicked()
            Keys.onEnterPressed: confirm.clicked()
            background: Rectangle {
                radius: AppContext.theme.buttonRadius
                color: AppContext.theme.error

                FocusRing {
                    shown: confirm.visualFocus
                    radius: AppContext.theme.buttonRadius + 3
                }
            }
            contentItem: KavriText {
                text: confirm.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: AppContext.theme.onError
                font.pixelSize: 14
                font.weight: Font.Bold
            }
        }
    }
}
