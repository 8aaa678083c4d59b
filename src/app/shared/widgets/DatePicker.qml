pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavri

// A month of days to pick one from, between `firstDate` and `lastDate` (either may be empty for no
// bound). Days are local "yyyy-MM-dd" texts. It opens on the selected day, moved into the allowed
// range (today when none is given); `accepted(day)` hands over the choice, `cancelled()` nothing.
Item {
    id: picker
    objectName: "datePicker"

    property string selectedDate: ""
    property string firstDate: ""
    property string lastDate: ""
    // The standard texts of the interface language unless the host gives its own.
    property string acceptText: AppContext.standardTexts.ok
    property string cancelText: AppContext.standardTexts.cancel
    // Month and day names, the first day of the week and the digits follow the interface language.
    readonly property string language: AppContext.languageCode

    // The day chosen so far and the month shown (1..12).
    property string current: PickerLogic.clampDay(picker.selectedDate, picker.firstDate, picker.lastDate)
    property int shownYear: PickerLogic.yearOf(picker.current)
    property int shownMonth: PickerLogic.monthOf(picker.current)
    readonly property string today: PickerLogic.today()

    signal accepted(string date)
    signal cancelled()

    function showMonth(step: int) {
        let m = picker.shownMonth + step;
        let y = picker.shownYear;
        if (m < 1) { m = 12; y -= 1; }
        if (m > 12) { m = 1; y += 1; }
        picker.shownYear = y;
        picker.shownMonth = m;
    }

    // Moves the chosen day by `days` when the day reached may be picked, showing its month.
    function moveDay(days: int) {
        const next = PickerLogic.addDays(picker.current, days);
        if (!PickerLogic.dayAllowed(next, picker.firstDate, picker.lastDate))
            return;
        picker.current = next;
        picker.shownYear = PickerLogic.yearOf(next);
        picker.shownMonth = PickerLogic.monthOf(next);
    }

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        RowLayout {
            Layout.fillWidth: true

            ToolButton {
                objectName: "previousMonth"
                enabled: PickerLogic.hasMonthBefore(picker.shownYear, picker.shownMonth, picker.firstDate)
                contentItem: Icon {
                    name: "chevron_left"
                    color: AppContext.theme.text
                    opacity: parent.enabled ? 1 : 0.3
                }
                onClicked: picker.showMonth(-1)
            }
            Text {
                objectName: "monthTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: PickerLogic.monthTitle(picker.shownYear, picker.shownMonth, picker.language)
                color: AppContext.theme.text
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            ToolButton {
                objectName: "nextMonth"
                enabled: PickerLogic.hasMonthAfter(picker.shownYear, picker.shownMonth, picker.lastDate)
                contentItem: Icon {
                    name: "chevron_right"
                    color: AppContext.theme.text
                    opacity: parent.enabled ? 1 : 0.3
                }
                onClicked: picker.showMonth(1)
            }
        }

        Grid {
            id: grid
            objectName: "monthGrid"
            Layout.fillWidth: true
            columns: 7
            readonly property real cellWidth: width / 7
            // The arrow keys move the chosen day (a row is a week); the grid mirrors right to left,
            // and so do Left and Right.
            activeFocusOnTab: true
            Keys.onLeftPressed: picker.moveDay(AppContext.rightToLeft ? 1 : -1)
            Keys.onRightPressed: picker.moveDay(AppContext.rightToLeft ? -1 : 1)
            Keys.onUpPressed: picker.moveDay(-7)
            Keys.onDownPressed: picker.moveDay(7)

            // The mouse wheel turns the months, one a notch, within the range.
            WheelHandler {
                id: turn
                property real pending: 0
                onWheel: function(event) {
                    turn.pending += event.angleDelta.y;
                    const notches = turn.pending > 0 ? Math.floor(turn.pending / 120) : Math.ceil(turn.pending / 120);
                    turn.pending -= notches * 120;
                    for (let i = 0; i < Math.abs(notches); ++i) {
                        if (notches > 0 && PickerLogic.hasMonthBefore(picker.shownYear, picker.shownMonth, picker.firstDate))
                            picker.showMonth(-1);
                        else if (notches < 0 && PickerLogic.hasMonthAfter(picker.shownYear, picker.shownMonth, picker.lastDate))
                            picker.showMonth(1);
                    }
                }
            }

            Repeater {
                model: PickerLogic.weekdayNames(picker.language)

                Text {
                    required property string modelData
                    objectName: "weekday"
                    width: grid.cellWidth
                    text: modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    color: AppContext.theme.mutedText
                    font.family: AppContext.theme.fontFamily
                    font.pixelSize: 12
                }
            }
            Repeater {
                model: PickerLogic.monthDays(picker.shownYear, picker.shownMonth, picker.language)

                Item {
                    id: cell
                    required property string modelData
                    readonly property string iso: cell.modelData
                    readonly property bool inMonth: PickerLogic.monthOf(cell.iso) === picker.shownMonth
                    readonly property bool allowed: PickerLogic.dayAllowed(cell.iso, picker.firstDate, picker.lastDate)
                    readonly property bool chosen: cell.iso === picker.current

                    objectName: cell.inMonth ? "day-" + cell.iso : ""
                    width: grid.cellWidth
                    height: 40

                    Rectangle {
                        visible: cell.inMonth
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 18
                        color: cell.chosen ? AppContext.theme.primary : "transparent"
                        border.width: cell.iso === picker.today && !cell.chosen ? 1 : 0
                        border.color: AppContext.theme.primary

                        Text {
                            objectName: "dayNumber"
                            anchors.centerIn: parent
                            text: PickerLogic.numberText(Number(cell.iso.slice(8)), 0, picker.language)
                            textFormat: Text.PlainText
                            color: cell.chosen ? AppContext.theme.onPrimary : AppContext.theme.text
                            opacity: cell.allowed ? 1 : 0.3
                            font.family: AppContext.theme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: cell.allowed && cell.inMonth
                        onClicked: {
                            grid.forceActiveFocus(Qt.MouseFocusReason);
                            picker.current = cell.iso;
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Button {
                objectName: "datePickerCancel"
                Layout.fillWidth: true
                flat: true
                text: picker.cancelText
                onClicked: picker.cancelled()
            }
            PrimaryButton {
                objectName: "datePickerAccept"
                Layout.fillWidth: true
                text: picker.acceptText
                onClicked: picker.accepted(picker.current)
            }
        }
    }
}
