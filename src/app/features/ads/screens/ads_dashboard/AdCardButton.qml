import QtQuick
import QtQuick.Controls
import Kavri

// An outlined action of a card: an icon and a label in one colour.
AbstractButton {
    id: action

    property string iconName
    property color tint

    implicitHeight: 44
    Keys.onReturnPressed: action.clicked()
    Keys.onEnterPressed: action.clicked()
    background: Rectangle {
        radius: AppContext.theme.buttonRadius
        color: "transparent"
        border.width: 1
        border.color: action.tint === AppContext.theme.error ? AppContext.theme.error : AppContext.theme.outlinedBorder

        FocusRing {
            shown: action.visualFocus
            radius: AppContext.theme.buttonRadius + 3
        }
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 6

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: action.iconName
                size: 18
                color: action.tint
            }
            KavriText {
                anchors.verticalCenter: parent.verticalCenter
                text: action.text
                color: action.tint
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }
}
