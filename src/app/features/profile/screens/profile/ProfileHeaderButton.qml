pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// An outlined button in the given colour, with an icon before its label.
AbstractButton {
    id: headerButton
    property color tint
    height: 40
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: headerButton.clicked()
    Keys.onEnterPressed: headerButton.clicked()
    background: Rectangle {
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: headerButton.tint

        FocusRing {
            shown: headerButton.visualFocus
            radius: 13
        }
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 5

            Icon {
                objectName: headerButton.objectName + "Icon"
                anchors.verticalCenter: parent.verticalCenter
                name: headerButton.icon.name
                size: 16
                color: headerButton.tint
            }
            KavriText {
                anchors.verticalCenter: parent.verticalCenter
                text: headerButton.text
                color: headerButton.tint
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }
}
