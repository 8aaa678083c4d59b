pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The owner's tools on the listing page: the listing's status and the buttons that change it. Takes
// no space for anybody but the signed-in seller.
Rectangle {
    id: card
    objectName: "ownerEditCard"

    required property var product
    // The screen's root: the edit sheet and the mark-sold dialog open over it.
    required property Item page

    visible: cardState.shown
    implicitHeight: cardState.shown ? content.implicitHeight + 32 : 0
    radius: 16
    color: "transparent"
    border.width: 1
    border.color: AppContext.theme.primary

    OwnerEditCardState {
        id: cardState
        product: card.product
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: AppContext.theme.primary
        opacity: 0.06
    }

    Column {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10

        Row {
            width: parent.width
            spacing: 8

            Icon {
                objectName: "ownerStatusIcon"
                name: cardState.statusIcon
                size: 20
                color: cardState.statusColor
            }
            KavriText {
                objectName: "ownerStatusText"
                width: parent.width - 28
                anchors.verticalCenter: parent.verticalCenter
                text: cardState.statusText
                color: cardState.statusColor
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
        Flow {
            width: parent.width
            spacing: 4

            Repeater {
                model: cardState.buttons

                AbstractButton {
                    id: ownerButton
                    required property var modelData
                    objectName: "owner_" + ownerButton.modelData.key
                    padding: 8
                    focusPolicy: Qt.StrongFocus
                    Keys.onReturnPressed: ownerButton.clicked()
                    Keys.onEnterPressed: ownerButton.clicked()
                    onClicked: cardState.run(ownerButton.modelData.key, card.page)
                    contentItem: Row {
                        spacing: 6

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: ownerButton.modelData.icon
                            size: 18
                            color: ownerButton.modelData.color
                        }
                        KavriText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: ownerButton.modelData.label
                            color: ownerButton.modelData.color
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                    background: FocusRing {
                        shown: ownerButton.visualFocus
                        radius: 8
                    }
                }
            }
        }
    }
}
