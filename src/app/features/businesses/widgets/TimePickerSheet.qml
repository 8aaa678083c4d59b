import QtQuick
import Kavri

// A 24-hour time picker in a bottom sheet; answers with the picked "HH:mm".
ModalSheet {
    id: sheet
    objectName: "timePickerSheet"

    property string time

    TimePicker {
        width: parent.width
        time: sheet.time
        onAccepted: value => sheet.answer(value)
        onCancelled: sheet.close()
    }
}
