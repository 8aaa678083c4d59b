import QtQuick
import QtQuick.Controls
import Kavri

// "Hours:", the opening time, "–", the closing time; a tap on a time opens the time picker over
// `page`.
Row {
    id: row

    required property BusinessExtrasForm form
    required property Item page

    spacing: 4

    component TimeButton: Button {
        id: timeButton
        flat: true
        contentItem: KavriText {
            text: timeButton.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: AppContext.theme.primary
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }

    KavriText {
        anchors.verticalCenter: parent.verticalCenter
        text: "Hours:"
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    TimeButton {
        objectName: "openTimeButton"
        anchors.verticalCenter: parent.verticalCenter
        text: row.form.openTime
        onClicked: row.form.pickTime(row.page, true)
    }
    KavriText {
        anchors.verticalCenter: parent.verticalCenter
        text: "–"
    }
    TimeButton {
        objectName: "closeTimeButton"
        anchors.verticalCenter: parent.verticalCenter
        text: row.form.closeTime
        onClicked: row.form.pickTime(row.page, false)
    }
}
