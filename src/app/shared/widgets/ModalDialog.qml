import QtQuick
import Kavri

// A modal dialog: a card in the middle of the item it is opened on, at most 400 wide. A tap on the
// dim around it dismisses it.
ModalPopup {
    id: dialog

    property alias cardObjectName: card.objectName
    default property alias body: content.data

    Item {
        anchors.fill: parent

        MouseArea {
            objectName: "dialogOutside"
            anchors.fill: parent
            onClicked: dialog.close()
        }

        Rectangle {
            id: card
            objectName: "dialogCard"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * AppContext.theme.sectionGap, 400)
            height: content.implicitHeight + 2 * AppContext.theme.sectionGap
            radius: 16
            color: AppContext.theme.surface
            opacity: dialog.shown
            scale: 0.9 + 0.1 * dialog.shown

            // Presses on the card stay on it.
            MouseArea {
                anchors.fill: parent
            }

            StartColumn {
                id: content
                x: AppContext.theme.sectionGap
                y: AppContext.theme.sectionGap
                width: card.width - 2 * AppContext.theme.sectionGap
                spacing: 12
            }
        }
    }
}
