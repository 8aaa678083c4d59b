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

    component Wheel: Tumbler {
        id: wheel
        Layout.preferredWidth: 72
        Layout.preferredHeight: 180
        visibleItemCount: 5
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
