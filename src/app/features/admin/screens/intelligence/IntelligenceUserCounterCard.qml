pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The user counters: a heading and five columns, each a value above a small label.
Rectangle {
    id: counterCard

    property var cells: []
    height: counterColumn.height + 32
    radius: 16
    color: AppContext.theme.card

    StartColumn {
        id: counterColumn
        x: 16
        y: 16
        width: counterCard.width - 32
        spacing: 12

        KavriText {
            text: "👥 USER COUNTER"
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 1.2
            color: AppContext.theme.mutedText
        }
        Row {
            id: counterRow
            width: counterColumn.width

            Repeater {
                model: counterCard.cells

                Column {
                    id: cell
                    required property var modelData
                    required property int index
                    width: counterRow.width / 5
                    spacing: 2

                    KavriText {
                        objectName: "counterValue" + cell.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.modelData.value
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        color: cell.modelData.success ? AppContext.theme.secondary : AppContext.theme.text
                    }
                    KavriText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.modelData.label
                        font.pixelSize: 11
                        color: AppContext.theme.mutedText
                    }
                }
            }
        }
    }
}
