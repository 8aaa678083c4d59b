import QtQuick
import QtQuick.Controls
import Kavri

// A material icon that acts on a tap, Space or Enter, with the focus ring when reached by Tab.
AbstractButton {
    id: button

    property string name
    property int size: 22
    property color color: AppContext.theme.mutedText

    padding: 6
    text: button.name
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    contentItem: Icon {
        name: button.name
        size: button.size
        color: button.color
    }
    background: FocusRing {
        shown: button.visualFocus
        inset: 0
    }
}
