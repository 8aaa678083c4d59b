pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The figures present, spread evenly.
SectionCard {
    id: stats

    required property PropertyDetailScreenState screenState

    objectName: "statsRow"
    x: 16
    width: parent.width - 32
    visible: stats.screenState.stats.length > 0

    Row {
        id: statsRow
        width: parent.width

        Repeater {
            model: stats.screenState.stats

            Column {
                id: stat
                required property var modelData
                width: statsRow.width / Math.max(1, stats.screenState.stats.length)
                spacing: 4

                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: stat.modelData.icon
                    size: 22
                    color: AppContext.theme.primary
                }
                KavriText {
                    objectName: "statText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: stat.modelData.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
