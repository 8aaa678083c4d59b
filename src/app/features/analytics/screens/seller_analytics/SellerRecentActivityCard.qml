pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Four identical sample rows.
KavriCard {
    id: activityCard

    height: activityRows.height + 16

    Column {
        id: activityRows
        y: 8
        width: activityCard.width

        Repeater {
            model: 4

            Item {
                width: activityRows.width
                height: 64

                Rectangle {
                    id: activityIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 20
                    color: AppContext.theme.accentTint

                    Icon {
                        anchors.centerIn: parent
                        name: "shopping_bag"
                        size: 20
                        color: AppContext.theme.primary
                    }
                }
                StartColumn {
                    anchors.left: activityIcon.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4

                    KavriText {
                        text: "New order received"
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                    KavriText {
                        text: "2 hours ago"
                        font.pixelSize: 12
                        color: AppContext.theme.mutedText
                    }
                }
            }
        }
    }
}
