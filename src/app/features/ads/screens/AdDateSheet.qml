import QtQuick
import Kavri

// The calendar of a campaign's start or end day; answers with the day picked ("yyyy-MM-dd").
ModalSheet {
    id: sheet
    objectName: "adDateSheet"
    panelObjectName: "adDatePanel"

    property string selectedDate
    property string firstDate
    property string lastDate

    DatePicker {
        objectName: "adDatePicker"
        width: parent.width
        selectedDate: sheet.selectedDate
        firstDate: sheet.firstDate
        lastDate: sheet.lastDate
        onAccepted: date => sheet.answer(date)
        onCancelled: sheet.close()
    }
}
