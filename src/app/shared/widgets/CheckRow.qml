import QtQuick
import QtQuick.Controls
import Kavri

// A square tick box in the accent colour followed by what it agrees to (texts and links, which
// flow onto more lines when narrow).
Row {
    id: row

    property alias checked: box.checked
    property alias boxObjectName: box.objectName
    default property alias label: sentence.data

    signal toggled()

    spacing: 10

    CheckBox {
        id: box

        width: 24
        height: 24
        padding: 0
        onToggled: row.toggled()
        indicator: Rectangle {
            width: 24
            height: 24
            radius: 6
            color: box.checked ? AppContext.theme.primary : "transparent"
            border.width: box.checked ? 0 : 1.5
            border.color: AppContext.theme.mutedText

            Icon {
                anchors.centerIn: parent
                visible: box.checked
                name: "check"
                size: 18
                color: AppContext.theme.onPrimary
            }
            FocusRing {
                shown: box.visualFocus
            }
        }
        contentItem: Item {}
    }
    Flow {
        id: sentence
        width: row.width - box.width - row.spacing
        anchors.verticalCenter: parent.verticalCenter
    }
}
