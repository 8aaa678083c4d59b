pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The empty state of a tab, with an optional button.
Column {
    id: empty
    property string icon
    property string message
    property string buttonLabel
    signal action()
    topPadding: 48
    spacing: 12

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: empty.icon
        size: 56
        color: AppContext.theme.mutedText
    }
    KavriText {
        width: empty.width
        horizontalAlignment: Text.AlignHCenter
        text: empty.message
        color: AppContext.theme.mutedText
        font.pixelSize: 15
    }
    PrimaryButton {
        objectName: "emptyTabButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 200
        visible: empty.buttonLabel !== ""
        text: empty.buttonLabel
        onClicked: empty.action()
    }
}
