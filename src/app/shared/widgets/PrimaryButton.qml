import QtQuick
import QtQuick.Controls
import Kavri

// The primary action of the theme: accent background, white label (Inter 600, 16 unless the font
// says otherwise), the full width it is given, 52 high, corners of 12. While `busy` it shows a
// white spinner and takes no taps.
Button {
    id: button
    objectName: "primaryButton"

    property bool busy: false
    // Opacity of the background while busy.
    property real busyOpacity: 1
    // The background; the theme's accent unless a button says otherwise.
    property color fill: AppContext.theme.buttonBackground
    // A material icon drawn before the label; none when empty.
    property string iconName: ""

    implicitHeight: AppContext.theme.buttonHeight
    height: AppContext.theme.buttonHeight
    topInset: 0
    bottomInset: 0
    enabled: !button.busy
    font.family: AppContext.theme.fontFamily
    font.pixelSize: 16
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    background: Rectangle {
        radius: AppContext.theme.buttonRadius
        color: button.fill
        opacity: button.busy ? button.busyOpacity : button.enabled ? 1 : 0.4

        FocusRing {
            shown: button.visualFocus
            radius: AppContext.theme.buttonRadius + 3
        }
    }
    contentItem: Item {
        implicitHeight: 20

        Row {
            anchors.centerIn: parent
            visible: !button.busy
            spacing: 8

            Icon {
                objectName: "primaryButtonIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName !== ""
                name: button.iconName
                size: 20
                color: AppContext.theme.buttonText
            }
            Text {
                objectName: "primaryButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                color: AppContext.theme.buttonText
                font: button.font
            }
        }
        Spinner {
            anchors.centerIn: parent
            visible: button.busy
            color: AppContext.theme.buttonText
            size: 20
            stroke: 2
        }
    }
}
