import QtQuick
import Kavri

// A counter: the label, minus, the value ("—" for none) and plus.
Item {
    id: picker

    property string label
    property string value
    signal up()
    signal down()

    implicitHeight: 56

    KavriText {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: picker.label
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        PropertyStepButton {
            objectName: picker.objectName + "Minus"
            glyph: "remove"
            tone: AppContext.theme.mutedText
            fill: AppContext.theme.surfaceVariant
            Accessible.name: picker.label + " fewer"
            onClicked: picker.down()
        }
        KavriText {
            objectName: picker.objectName + "Value"
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            horizontalAlignment: Text.AlignHCenter
            text: picker.value
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        PropertyStepButton {
            objectName: picker.objectName + "Plus"
            glyph: "add"
            tone: AppContext.theme.primary
            fill: AppContext.theme.accentTint
            Accessible.name: picker.label + " more"
            onClicked: picker.up()
        }
    }
}
