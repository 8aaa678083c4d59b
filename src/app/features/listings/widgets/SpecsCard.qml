pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kavri

// A product's specifications, one name and value per line, in the order the backend gives them.
// Takes no room while they load, when there are none or when they could not be read.
//   SpecsCard { id: specs; productId: listing.id; width: parent.width }   // specs.reload() on a reload
KavriCard {
    id: card
    objectName: "specsCard"

    required property string productId

    // Reads the specifications again (the page's listing loaded again); the lines stay meanwhile.
    function reload() {
        specs.reload();
    }

    visible: specs.shown
    implicitHeight: visible ? content.implicitHeight + 2 * content.y : 0

    SpecsCardState {
        id: specs
        productId: card.productId
    }

    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 2 * x
        spacing: 10

        KavriText {
            objectName: "specsHeading"
            text: "SPECIFICATIONS"
            color: AppContext.theme.mutedText
            font.pixelSize: 11
            font.weight: Font.ExtraBold
            font.letterSpacing: 1.2
        }

        Repeater {
            model: specs.lines

            RowLayout {
                id: line
                required property var modelData
                required property int index

                width: content.width
                spacing: 12

                KavriText {
                    objectName: "specName_" + line.index
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    userText: line.modelData.name
                    color: AppContext.theme.mutedText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                KavriText {
                    objectName: "specValue_" + line.index
                    Layout.alignment: Qt.AlignTop
                    Layout.maximumWidth: content.width * 0.6
                    userText: line.modelData.value
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
