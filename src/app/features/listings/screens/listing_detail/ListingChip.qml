import QtQuick
import Kavri

// A small label in its colour on a pale tint of it.
Item {
    id: chip

    property string label
    property string icon
    property color tone
    // The fill behind the label: a pale tint of the tone unless set.
    property color fill: chip.tone
    property real fillOpacity: 0.12
    property bool bordered: false
    // The seller writes some labels (the condition): a long one elides here.
    property real maximumLabelWidth: 100000

    width: chipRow.implicitWidth + 16
    height: chipRow.implicitHeight + 8

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: chip.fill
        opacity: chip.fillOpacity
    }
    Rectangle {
        anchors.fill: parent
        visible: chip.bordered
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: chip.tone
    }
    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 4

        Icon {
            visible: chip.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            size: 14
            color: chip.tone
        }
        KavriText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, chip.maximumLabelWidth)
            userText: chip.label
            elide: Text.ElideRight
            color: chip.tone
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
