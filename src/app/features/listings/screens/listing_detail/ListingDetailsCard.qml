pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The details, a label and its value a row.
SectionCard {
    id: details

    required property ListingDetailScreenState screenState

    objectName: "detailsCard"
    heading: "Details"

    Repeater {
        model: details.screenState.detailRows

        Column {
            id: detailRow
            required property var modelData
            required property int index
            width: parent?.width ?? 0
            spacing: 8

            Rectangle {
                visible: detailRow.index > 0
                width: parent.width
                height: 1
                color: AppContext.theme.divider
            }
            // The value keeps to the room the label leaves and wraps there, so a
            // long one (a location) stays inside the card.
            Item {
                width: parent.width
                height: Math.max(detailLabel.height, detailValue.height)

                KavriText {
                    id: detailLabel
                    objectName: "detailLabel_" + detailRow.modelData.label
                    anchors.left: parent.left
                    width: Math.min(implicitWidth, parent.width / 2)
                    text: detailRow.modelData.label
                    color: AppContext.theme.mutedText
                    font.pixelSize: 13
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
                KavriText {
                    id: detailValue
                    objectName: "detail_" + detailRow.modelData.label
                    anchors.right: parent.right
                    width: parent.width - detailLabel.width - 16
                    horizontalAlignment: Text.AlignRight
                    userText: detailRow.modelData.value
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
            }
        }
    }
}
