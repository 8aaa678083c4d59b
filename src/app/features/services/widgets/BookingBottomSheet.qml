pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// Booking a service in four steps: package, date and time, notes, summary. What each step offers
// and when "Continue" or "Confirm Booking" may be pressed is BookingSheet's.
ModalSheet {
    id: root
    objectName: "bookingSheet"
    panelObjectName: "bookingPanel"

    required property BookingSheet sheet
    // The month grid replaces the date step while a day is being picked.
    property bool pickingDate: false

    Connections {
        target: root.sheet
        function onFinished() {
            root.answer(true);
        }
    }

    Column {
        width: parent.width
        spacing: 12

        BookingSheetTop {
            width: parent.width
            sheet: root.sheet
        }

        Flickable {
            id: scroller
            objectName: "bookingScroller"
            width: parent.width
            // The panel stays under 85% of the page's height.
            height: Math.min(steps.implicitHeight, root.height * 0.85 - 160)
            contentWidth: width
            contentHeight: steps.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Item {
                id: steps
                width: scroller.width
                implicitHeight: root.pickingDate ? picker.implicitHeight
                              : [packageStep, dateStep, notesStep, confirmStep][root.sheet.step].implicitHeight

                BookingPackageStep {
                    id: packageStep
                    width: parent.width
                    visible: root.sheet.step === 0
                    sheet: root.sheet
                }
                BookingDateStep {
                    id: dateStep
                    width: parent.width
                    visible: root.sheet.step === 1 && !root.pickingDate
                    sheet: root.sheet
                    onPickDate: root.pickingDate = true
                }

                DatePicker {
                    id: picker
                    objectName: "bookingDatePicker"
                    width: parent.width
                    visible: root.pickingDate && root.sheet.step === 1
                    selectedDate: root.sheet.pickerDay
                    firstDate: root.sheet.firstDay
                    lastDate: root.sheet.lastDay
                    onAccepted: date => {
                        root.sheet.pickDate(date);
                        root.pickingDate = false;
                    }
                    onCancelled: root.pickingDate = false
                }

                BookingNotesStep {
                    id: notesStep
                    width: parent.width
                    visible: root.sheet.step === 2
                    sheet: root.sheet
                }
                BookingConfirmStep {
                    id: confirmStep
                    width: parent.width
                    visible: root.sheet.step === 3
                    sheet: root.sheet
                }
            }
        }

        BookingSheetButtons {
            width: parent.width
            visible: !root.pickingDate
            sheet: root.sheet
        }
    }
}
