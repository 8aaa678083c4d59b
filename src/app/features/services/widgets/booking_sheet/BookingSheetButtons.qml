pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Back (after the first step) and Continue or Confirm Booking.
Row {
    id: section

    required property BookingSheet sheet

    spacing: 12

    OutlinedButton {
        id: backButton
        objectName: "bookingBackButton"
        visible: section.sheet.step > 0
        width: (parent.width - 12) / 3
        text: "Back"
        onClicked: section.sheet.back()
    }
    PrimaryButton {
        objectName: "bookingMainButton"
        width: backButton.visible ? (parent.width - 12) * 2 / 3 : parent.width
        text: section.sheet.mainText
        fill: section.sheet.step === 3 ? AppContext.theme.success : AppContext.theme.buttonBackground
        busy: section.sheet.submitting
        busyOpacity: 0.35
        enabled: section.sheet.mainEnabled
        onClicked: section.sheet.next()
    }
}
