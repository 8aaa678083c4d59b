import QtQuick
import Kavri

// A tinted icon box, a small grey label and a large bold value.
KavriCard {
    id: card

    property string label
    property string value
    property string icon
    property color tint
    height: 120

    // The tint, faint, behind the icon.
    Rectangle {
        id: iconBox
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 16
        width: 40
        height: 40
        radius: 10
        color: card.tint
        opacity: 0.12
    }
    Icon {
        objectName: card.objectName + "Icon"
        anchors.centerIn: iconBox
        name: card.icon
        size: 22
        color: card.tint
    }
    KavriText {
        objectName: card.objectName + "Label"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.bottom: valueText.top
        anchors.bottomMargin: 2
        text: card.label
        font.pixelSize: 12
        color: AppContext.theme.mutedText
    }
    KavriText {
        id: valueText
        objectName: card.objectName + "Value"
        anchors.left: parent.left
        anchors.leftMargin: 16
        width: card.width - 32
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        text: card.value
        elide: Text.ElideRight
        font.pixelSize: 22
        font.weight: Font.Bold
    }
}
