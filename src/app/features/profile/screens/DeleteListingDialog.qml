import QtQuick
import QtQuick.Controls
import Kavri

// Asks before an own listing is deleted: "Delete" answers yes; "Cancel", Esc or a press outside
// answer nothing.
ModalDialog {
    id: dialog
    objectName: "deleteListingDialog"

    required property string question

    KavriText {
        objectName: "deleteListingTitle"
        width: parent.width
        text: "Delete listing?"
        font.pixelSize: 17
        font.bold: true
    }
    KavriText {
        objectName: "deleteListingQuestion"
        width: parent.width
        text: dialog.question
        wrapMode: Text.Wrap
        color: AppContext.theme.mutedText
        font.pixelSize: 14
        lineHeight: 1.4
    }
    Row {
        anchors.right: parent.right
        spacing: 8

        LinkText {
            objectName: "deleteListingCancel"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: "Cancel"
            color: AppContext.theme.mutedText
            onClicked: dialog.close()
        }
        AbstractButton {
            id: confirm
            objectName: "deleteListingConfirm"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 18
            rightPadding: 18
            implicitHeight: 40
            text: "Delete"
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
