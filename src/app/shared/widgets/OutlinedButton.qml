import QtQuick
import QtQuick.Controls
import Kavri

// The secondary action: a thin outline on the page colour, a label and an optional mark before
// it, 52 high, corners of 12.
Button {
    id: button

    // Drawn before the label (a brand mark, an icon).
    property Component mark
    // A material icon drawn before the label in the label's colour; none when empty.
    property string iconName: ""
    property color labelColor: AppContext.theme.outlinedText
    property color borderColor: AppContext.theme.outlinedBorder

    implicitHeight: AppContext.theme.buttonHeight
    height: AppContext.theme.buttonHeight
    topInset: 0
    bottomInset: 0
    font.family: AppContext.theme.fontFamily
    font.pixelSize: 15
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase

    background: Rectangle {
        radius: AppContext.theme.buttonRadius
        color: "transparent"
        border.width: 1
        border.color: button.borderColor

        FocusRing {
            shown: button.visualFocus
            radius: AppContext.theme.buttonRadius + 3
        }
    }
    contentItem: Item {
        implicitHeight: 20

        Row {
            anchors.centerIn: parent
            spacing: 12

            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: button.mark
                active: button.mark !== null
                visible: button.mark !== null
            }
            Icon {
                objectName: "outlinedButtonIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName !== ""
                name: button.iconName
                size: 20
                color: button.labelColor
            }
            Text {
                objectName: "outlinedButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                color: button.labelColor
                font: button.font
            }
        }
    }
}
