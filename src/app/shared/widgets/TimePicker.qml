pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavri

// A 24-hour time: an hour wheel and a minute wheel in `minuteStep` steps. It opens on `time`
// ("HH:mm", the minute rounded down to a step; 09:00 when empty or not a time), and `accepted`
// hands over the choice as "HH:mm".
Item {
    id: picker
    objectName: "timePicker"

    property string time: ""
    property int minuteStep: 5
    // The standard texts of the interface language unless the host gives its own.
    property string acceptText: AppContext.standardTexts.ok
    property string cancelText: AppContext.standardTexts.cancel

    readonly property var minutes: PickerLogic.minuteChoices(picker.minuteStep)
    readonly property string current: PickerLogic.timeText(hours.currentIndex,
                                                           picker.minutes[minutesWheel.currentIndex] ?? 0)

    signal accepted(string time)
    signal cancelled()

    function showTime() {
        const h = PickerLogic.hourOf(picker.time);
        const m = PickerLogic.minuteOf(picker.time);
        hours.currentIndex = h < 0 ? 9 : h;
        minutesWheel.currentIndex = m < 0 ? 0 : picker.minutes.indexOf(PickerLogic.snapMinute(m, picker.minuteStep));
    }

    onTimeChanged: picker.showTime()
    // After the wheel has taken its new model, which resets its index.
    onMinutesChanged: reshow.restart()
    Component.onCompleted: picker.showTime()

    Timer {
        id: reshow
        interval: 0
        onTriggered: picker.showTime()
    }

    implicitWidth: 280
    implicitHeight: column.implicitHeight

    // A wheel also takes a click on an entry, the mouse wheel (one entry per notch) and Up/Down
    // while it has the focus, not only a drag.
    component Wheel: Tumbler {
        id: wheel
        Layout.preferredWidth: 72
        Layout.preferredHeight: 180
        visibleItemCount: 5
        focusPolicy: Qt.StrongFocus

        // Moves by whole entries, round the wheel when it wraps.
        function step(entries: int) {
            if (wheel.count <= 0)
                return;
            const next = wheel.currentIndex + entries;
            wheel.currentIndex = wheel.wrap ? ((next % wheel.count) + wheel.count) % wheel.count
                                            : Math.max(0, Math.min(wheel.count - 1, next));
        }

        // Auto-repeat included: holding the key runs through the entries.
        Keys.onUpPressed: wheel.step(-1)
        Keys.onDownPressed: wheel.step(1)

        // Above the wheel's own view, which would scroll by pixels (a short wheel has a list).
        Item {
            anchors.fill: parent
            z: 1

            // A click on a shown entry picks it: the entries are rows of equal height around the
            // chosen one in the middle.
            TapHandler {
                onTapped: function(point) {
                    const row = wheel.height / wheel.visibleItemCount;
                    const rows = Math.round((point.position.y - wheel.height / 2) / row);
                    wheel.forceActiveFocus(Qt.MouseFocusReason);
                    wheel.step(rows);
                }
            }

            WheelHandler {
                id: turn
                // Touchpads send small deltas: one entry for each notch's worth (120).
                property real pending: 0
                onWheel: function(event) {
                    turn.pending += event.angleDelta.y;
                    const notches = turn.pending > 0 ? Math.floor(turn.pending / 120) : Math.ceil(turn.pending / 120);
                    turn.pending -= notches * 120;
                    if (notches === 0)
                        return;
                    wheel.forceActiveFocus(Qt.MouseFocusReason);
                    // Turning the wheel away from oneself brings the earlier entries down.
                    wheel.step(-notches);
                }
            }
        }

        delegate: Component {
            Text {
                required property var modelData
                required property int index
                text: PickerLogic.numberText(Number(modelData), 2, AppContext.languageCode)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: wheel.currentIndex === index ? AppContext.theme.primary : AppContext.theme.text
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 20
            }
        }

        FocusRing {
            shown: wheel.visualFocus
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            // Hours stay left of minutes in every layout direction.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            Wheel {
                id: hours
                objectName: "hourWheel"
                model: 24
            }
            Text {
                text: ":"
                textFormat: Text.PlainText
                color: AppContext.theme.text
                font.pixelSize: 20
            }
            Wheel {
                id: minutesWheel
                objectName: "minuteWheel"
                model: picker.minutes
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Button {
                objectName: "timePickerCancel"
                Layout.fillWidth: true
                flat: true
                text: picker.cancelText
                onClicked: picker.cancelled()
            }
            PrimaryButton {
                objectName: "timePickerAccept"
                Layout.fillWidth: true
                text: picker.acceptText
                onClicked: picker.accepted(picker.current)
            }
        }
    }
}
