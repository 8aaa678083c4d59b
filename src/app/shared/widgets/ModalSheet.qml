import QtQuick
import QtQuick.Controls
import Kavri

// A modal bottom sheet: a panel with round top corners that slides up from the bottom of the item
// it is opened on. Esc, a tap above it or a long enough drag down dismisses it, while dismissible.
ModalPopup {
    id: sheet

    // False while the sheet's work must not be cut off (a save under way).
    property bool dismissible: true
    // How far a drag has pulled the panel down.
    property real dragOffset: 0
    property alias panelObjectName: panel.objectName
    default property alias body: content.data

    closePolicy: sheet.dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose

    Item {
        anchors.fill: parent

        // A tap on the dim above the panel closes the sheet.
        MouseArea {
            objectName: "sheetOutside"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: panel.top
            onClicked: if (sheet.dismissible) sheet.close()
        }

        Rectangle {
            id: panel
            objectName: "sheetPanel"
            width: parent.width
            height: content.implicitHeight + 2 * AppContext.theme.sectionGap
            y: parent.height - panel.height * sheet.shown + sheet.dragOffset
            color: AppContext.theme.surface
            radius: 20

            // Only the top corners are round.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: panel.radius
                color: panel.color
            }

            // A drag down pulls the panel; far enough, it closes the sheet, otherwise it springs back.
            DragHandler {
                id: drag
                target: null
                enabled: sheet.dismissible
                xAxis.enabled: false
                onTranslationChanged: sheet.dragOffset = drag.active ? Math.max(0, drag.translation.y) : 0
                onActiveChanged: {
                    if (!drag.active) {
                        if (sheet.dragOffset > panel.height * 0.25)
                            sheet.close();
                        else
                            sheet.dragOffset = 0;
                    }
                }
            }

            StartColumn {
                id: content
                x: AppContext.theme.sectionGap
                y: AppContext.theme.sectionGap
                width: panel.width - 2 * AppContext.theme.sectionGap
            }
        }
    }
}
