import QtQuick
import QtQuick.Controls
import Kavri

// The action sheet of one of the user's own messages.
ModalSheet {
    id: sheet
    objectName: "deleteMessageSheet"
    panelObjectName: "deleteMessagePanel"

    KavriCard {
        width: parent.width
        height: deleteRow.height

        ItemDelegate {
            id: deleteRow
            objectName: "deleteMessageRow"
            width: parent.width
            height: 56
            Accessible.name: "Delete message"
            onClicked: sheet.answer(true)

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "delete"
                    size: 22
                    color: AppContext.theme.error
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Delete message"
                    color: AppContext.theme.error
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
