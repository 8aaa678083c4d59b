pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// A circular button on the cover with its label as tooltip.
AbstractButton {
    id: action
    property string label
    property color disc
    width: 38
    height: 38
    focusPolicy: Qt.StrongFocus
    Accessible.name: action.label
    ToolTip.text: action.label
    ToolTip.visible: action.hovered || action.visualFocus
    ToolTip.delay: 500
    background: Rectangle {
        radius: width / 2
        color: action.disc

        FocusRing {
            shown: action.visualFocus
            radius: width / 2 + 3
        }
    }
    contentItem: Icon {
        name: action.icon.name
        size: 20
        color: AppContext.theme.onDark
    }
}
