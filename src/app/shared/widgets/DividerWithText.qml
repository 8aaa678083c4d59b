import QtQuick
import Kavri

// A hairline across the width with a short text in its middle ("or continue with email").
Item {
    id: divider

    property string text

    implicitHeight: label.implicitHeight

    Rectangle {
        anchors.left: parent.left
        anchors.right: label.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: AppContext.theme.divider
    }
    KavriText {
        id: label
        anchors.centerIn: parent
        text: divider.text
        color: AppContext.theme.mutedText
        font.pixelSize: 12
    }
    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: AppContext.theme.divider
    }
}
