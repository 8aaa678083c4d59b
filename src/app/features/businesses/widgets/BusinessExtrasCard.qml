pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Under a business page's header: its type, category and whether it is open now as chips, then the
// areas it delivers to. Takes no room while loading, without any of these or when they could not be
// read.
//   BusinessExtrasCard { id: extras; businessId: page.businessId; width: parent.width }
Item {
    id: card
    objectName: "businessExtrasCard"

    required property string businessId

    // Reads the business again (its page loaded again); what is shown stays meanwhile.
    function reload() {
        extras.reload();
    }

    function toneColor(tone: string): color {
        switch (tone) {
        case "accent":
            return AppContext.theme.primary;
        case "open":
            return AppContext.theme.success;
        case "closed":
            return AppContext.theme.error;
        default:
            return AppContext.theme.mutedText;
        }
    }

    visible: extras.shown
    implicitHeight: visible ? content.implicitHeight : 0

    BusinessExtrasCardState {
        id: extras
        businessId: card.businessId
    }

    Column {
        id: content
        width: card.width
        spacing: 8

        Flow {
            width: content.width
            spacing: 8
            visible: extras.chips.length > 0

            Repeater {
                model: extras.chips

                Item {
                    id: chip
                    required property var modelData
                    readonly property color tone: card.toneColor(chip.modelData.tone)

                    objectName: "extrasChip_" + chip.modelData.kind
                    width: label.width + 20
                    height: label.implicitHeight + 8

                    // The chip's colour at 10 %.
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: chip.tone
                        opacity: 0.1
                    }

                    KavriText {
                        id: label
                        objectName: chip.objectName + "_text"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, content.width - 20)
                        elide: Text.ElideRight
                        text: chip.modelData.text
                        color: chip.tone
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                }
            }
        }

        KavriText {
            objectName: "deliveryLine"
            visible: extras.hasDelivery
            width: content.width
            text: extras.deliveryText
            color: AppContext.theme.mutedText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
