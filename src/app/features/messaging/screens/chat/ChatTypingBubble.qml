pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Three dots that brighten one after the other.
Rectangle {
    id: typing
    property bool running: false
    width: dots.width + 28
    height: 34
    radius: 16
    color: AppContext.theme.card

    Rectangle {
        width: 16
        height: 16
        x: AppContext.rightToLeft ? typing.width - width : 0
        y: typing.height - height
        radius: 4
        color: typing.color
    }

    Row {
        id: dots
        anchors.centerIn: parent
        spacing: 4

        Repeater {
            model: 3

            Rectangle {
                id: dot
                required property int index
                objectName: "typingDot" + dot.index
                property real value: 0
                width: 7
                height: 7
                radius: 3.5
                color: AppContext.theme.mutedText
                opacity: 0.4 + 0.6 * dot.value

                // The delay comes once, so the three keep one period and stay 150 ms apart.
                SequentialAnimation {
                    running: typing.running
                    PauseAnimation { duration: dot.index * 150 }
                    SequentialAnimation {
                        loops: Animation.Infinite
                        NumberAnimation { target: dot; property: "value"; from: 0; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: dot; property: "value"; from: 1; to: 0; duration: 600; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }
    }
}
