pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The details, label and value rows.
SectionCard {
    id: details

    required property PropertyDetailScreenState screenState

    objectName: "detailsCard"
    x: 16
    width: parent.width - 32

    KavriText {
        text: "Details"
        font.pixelSize: 16
        font.bold: true
    }
    Repeater {
        model: details.screenState.details

        Column {
            id: detail
            required property var modelData
            required property int index
            width: parent?.width ?? 0
            spacing: 10

            Rectangle {
                visible: detail.index > 0
                width: parent.width
                height: 1
                color: AppContext.theme.divider
            }
            Item {
                width: parent.width
                height: detailValue.implicitHeight

                KavriText {
                    anchors.left: parent.left
                    text: detail.modelData.label
                    color: AppContext.theme.mutedText
                    font.pixelSize: 14
                }
                KavriText {
                    id: detailValue
                    objectName: "detail_" + detail.modelData.label
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width * 0.65)
                    horizontalAlignment: Text.AlignRight
                    userText: detail.modelData.value
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
            }
        }
    }
}
