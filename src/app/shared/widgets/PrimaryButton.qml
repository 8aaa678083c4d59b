import QtQuick
import QtQuick.Controls
import Kavri

// The primary action of the theme: accent background, white label (Inter 600, 16), the full width
// it is given, 52 high, corners of 12. While `busy` it shows a white spinner and takes no taps.
Button {
    id: button
    objectName: "primaryButton"

    property bool busy: false

    implicitHeight: AppContext.theme.buttonHeight
    height: AppContext.theme.buttonHeight
    topInset: 0
    bottomInset: 0
    enabled: !button.busy

    background: Rectangle {
        radius: AppContext.theme.buttonRadius
        color: AppContext.theme.buttonBackground
        opacity: button.enabled || button.busy ? 1 : 0.4
    }
    contentItem: Item {
        implicitHeight: 20

        Text {
            objectName: "primaryButtonLabel"
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            color: AppContext.theme.buttonText
            font.family: AppContext.theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Spinner {
            anchors.centerIn: parent
            visible: button.busy
            color: "#FFFFFF"
            size: 20
            stroke: 2
        }
    }
}
