pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// A card that acts on a tap, Space or Enter, with the focus ring of the theme.
AbstractButton {
    id: tappable

    property color borderColor: "transparent"
    property real borderWidth: 0

    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: tappable.clicked()
    Keys.onEnterPressed: tappable.clicked()
    background: Rectangle {
        radius: AppContext.theme.cardRadius
        color: AppContext.theme.card
        border.color: tappable.borderColor
        border.width: tappable.borderWidth

        FocusRing {
            shown: tappable.visualFocus
            radius: AppContext.theme.cardRadius + 3
        }
    }
}
