import QtQuick
import QtQuick.Controls
import Kavri

// Draws the program's current message bar, floating at the bottom of the area it fills, above the
// page's bottom action bar (`bottomInset`: the tab bar, a listing's buttons). Swiping the bar
// sideways dismisses it. Bar texts come from the backend and from what the user typed: plain text
// only.
Item {
    id: host
    objectName: "messageBarHost"

    readonly property MessageBars bars: AppContext.messages
    // The height of the top page's bottom action bar.
    property real bottomInset: 0
    readonly property bool beneath: host.bars.current.beneathModals
    readonly property real barY: host.height - bar.height - 16 - host.bottomInset

    // A bar that stays beneath sheets and dialogs (the notification banner) is drawn with the pages.
    Item {
        id: pageLayer
        objectName: "messageBarPageLayer"
        visible: host.bars.shown && host.beneath
        x: 16
        y: host.barY
        width: host.width - 32
        height: bar.height
    }

    // A layer of its own above every page, sheet and dialog (an open sheet's message stays readable);
    // it takes no focus and leaves presses outside the bar alone.
    Popup {
        id: layer
        objectName: "messageBarLayer"

        parent: host
        visible: host.bars.shown && !host.beneath
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        z: 1000
        padding: 0
        x: 16
        y: host.barY
        width: host.width - 32
        height: bar.height
        background: null
        enter: null
        exit: null

        Item {
            id: popupLayer
            width: layer.availableWidth
            height: layer.availableHeight
        }
    }

    Rectangle {
        id: bar
        objectName: "messageBar"
        // The bar can sit outside the app column: it takes the language's direction here.
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true

        readonly property messageBar content: host.bars.current

        parent: host.beneath ? pageLayer : popupLayer
        width: parent.width
        height: row.implicitHeight + 28
        radius: bar.content.radius
        color: bar.content.background
        opacity: 1 - Math.min(Math.abs(drag.offset) / bar.width, 1)
        transform: Translate { x: drag.offset }

        DragHandler {
            id: drag
            property real offset: 0
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            onTranslationChanged: drag.offset = drag.active ? drag.translation.x : 0
            onActiveChanged: {
                if (!drag.active) {
                    if (Math.abs(drag.offset) > bar.width * 0.3)
                        host.bars.hide();
                    drag.offset = 0;
                }
            }
        }

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 8
            spacing: bar.content.iconGap

            Icon {
                objectName: "messageBarIcon"
                visible: bar.content.icon.length > 0
                name: bar.content.icon
                size: bar.content.iconSize
                color: bar.content.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - (bar.content.icon.length > 0 ? bar.content.iconSize + row.spacing : 0)
                       - (action.visible ? action.width + row.spacing : 0)
                spacing: 2

                Text {
                    objectName: "messageBarText"
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    text: bar.content.text
                    textFormat: Text.PlainText
                    color: bar.content.foreground
                    font.pixelSize: bar.content.textSize
                    font.bold: bar.content.boldText
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "messageBarDetail"
                    horizontalAlignment: Text.AlignLeft
                    visible: bar.content.detail.length > 0
                    width: parent.width
                    text: bar.content.detail
                    textFormat: Text.PlainText
                    color: bar.content.detailColor
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Button {
                id: action
                objectName: "messageBarAction"
                visible: bar.content.actionLabel.length > 0
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: bar.content.actionLabel
                contentItem: Text {
                    text: action.text
                    textFormat: Text.PlainText
                    color: bar.content.actionColor
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                onClicked: host.bars.triggerAction()
            }
        }
    }
}
