pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The chosen tab's cards, two a row; the own listings carry a delete disc and a paused badge.
PageWindow {
    id: section

    required property ProfileScreenState screenState
    required property Item screen
    required property bool mine
    required property string tabPhase

    visible: section.tabPhase === "grid"
    view: grid

    GridView {
        id: grid
        objectName: "profileGrid"

        readonly property real gap: 12

        width: parent.width
        cellWidth: Math.floor(grid.width / 2)
        cellHeight: Math.round(grid.cellWidth / 0.72)
        model: section.tabPhase === "grid" ? (section.mine ? section.screenState.listings : section.screenState.saved) : null

        delegate: Item {
            id: cell

            required property var record
            required property string status
            readonly property bool paused: section.mine && section.screenState.isPaused(cell.status)

            width: grid.cellWidth
            height: grid.cellHeight

            ProductGridCard {
                id: card
                x: grid.gap / 2
                y: grid.gap / 2
                width: cell.width - grid.gap
                height: cell.height - grid.gap
                product: cell.record
                opacity: cell.paused ? 0.55 : 1
                onPressAndHold: {
                    if (section.mine)
                        section.screenState.confirmDelete(cell.record.id, section.screen);
                }
            }
            Rectangle {
                objectName: "pausedBadge"
                x: card.x + 8
                y: card.y + 8
                visible: cell.paused
                width: pausedText.implicitWidth + 12
                height: pausedText.implicitHeight + 6
                radius: 6
                color: section.screenState.pausedColor

                KavriText {
                    id: pausedText
                    anchors.centerIn: parent
                    text: "Paused"
                    color: AppContext.theme.onDark
                    font.pixelSize: 11
                    font.bold: true
                }
            }
            AbstractButton {
                id: deleteButton
                objectName: "deleteListingButton"
                x: card.x + card.width - width - 6
                y: card.y + 6
                width: 32
                height: 32
                visible: section.mine
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Delete"
                ToolTip.text: "Delete"
                ToolTip.visible: deleteButton.hovered
                ToolTip.delay: 500
                onClicked: section.screenState.confirmDelete(cell.record.id, section.screen)
                background: Rectangle {
                    radius: width / 2
                    color: section.screenState.discColor

                    FocusRing {
                        shown: deleteButton.visualFocus
                        radius: 19
                    }
                }
                contentItem: Icon {
                    name: "delete_outline"
                    size: 18
                    color: AppContext.theme.onDark
                }
            }
        }
    }
}
