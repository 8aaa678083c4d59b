pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The user's cash-on-delivery orders and service booking requests, as seller or as buyer, in one
// list: the side selector, a spinner while a load runs (the cards of the last load stay below it),
// then the orders and the bookings under their headings, each card with the buttons that move it
// on. Every text and button is decided by OrdersScreenState.
Page {
    id: root
    objectName: "ordersScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    OrdersScreenState {
        id: screenState
    }

    header: KavriAppBar {
        title: "Orders & bookings"
        scrolledUnder: !list.atYBeginning
    }

    // One half of the side selector: filled with a check when chosen, rounded on its outer side
    // (`leading`: the first half; the layout mirrors it right to left).
    component Segment: AbstractButton {
        id: segment

        property bool selected: false
        property bool leading: false
        readonly property color fill: segment.selected ? AppContext.theme.primaryContainer : "transparent"
        readonly property color ink: segment.selected ? AppContext.theme.onPrimaryContainer : AppContext.theme.text

        implicitHeight: 40
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: segment.clicked()
        Keys.onEnterPressed: segment.clicked()
        Accessible.checkable: true
        Accessible.checked: segment.selected
        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: segment.fill
            }
            Rectangle {
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: segment.leading ? undefined : parent.left
                anchors.right: segment.leading ? parent.right : undefined
                width: parent.width / 2
                color: segment.fill
            }
            FocusRing {
                shown: segment.visualFocus
                radius: height / 2
            }
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 6

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: segment.selected
                    name: "check"
                    size: 16
                    color: segment.ink
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: segment.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: segment.ink
                }
            }
        }
    }

    // A filled button of a card: a white label of size 12 on the given colour, 32 high.
    component StatusButton: AbstractButton {
        id: button

        property color fill

        objectName: "cardButton"
        implicitHeight: 32
        implicitWidth: button.implicitContentWidth + 28
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()
        Accessible.name: button.text
        background: Rectangle {
            radius: button.height / 2
            color: button.fill
            opacity: button.down ? 0.85 : 1

            FocusRing {
                shown: button.visualFocus
                radius: button.height / 2 + 3
            }
        }
        contentItem: KavriText {
            text: button.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: AppContext.theme.onPrimary
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }

    // The list's first row: the side selector, a spinner while a load runs and, with nothing to
    // list, the side's empty text.
    component ListTop: Column {
        id: top

        required property OrdersScreenState screen
        // The height the empty text is centred in.
        property real viewHeight

        Item {
            width: top.width
            height: 72

            Item {
                x: 16
                y: 16
                width: parent.width - 32
                height: 40

                Row {
                    anchors.fill: parent

                    Segment {
                        objectName: "sellingSegment"
                        width: (parent.width - 1) / 2
                        height: parent.height
                        leading: true
                        text: "📤 Selling"
                        selected: top.screen.sellingSide
                        onClicked: top.screen.sellingSide = true
                    }
                    Rectangle {
                        width: 1
                        height: parent.height
                        color: AppContext.theme.outline
                    }
                    Segment {
                        objectName: "buyingSegment"
                        width: (parent.width - 1) / 2
                        height: parent.height
                        text: "📥 Buying"
                        selected: !top.screen.sellingSide
                        onClicked: top.screen.sellingSide = false
                    }
                }
                // The outline, over both halves.
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: "transparent"
                    border.width: 1
                    border.color: AppContext.theme.outline
                }
            }
        }
        Item {
            width: top.width
            height: 56
            visible: top.screen.loading

            Spinner {
                objectName: "ordersSpinner"
                anchors.centerIn: parent
                visible: top.screen.loading
                size: 28
                stroke: 3
            }
        }
        Item {
            width: top.width
            height: Math.max(120, top.viewHeight - 72)
            visible: top.screen.emptyText !== ""

            KavriText {
                objectName: "ordersEmpty"
                anchors.centerIn: parent
                width: parent.width - 64
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: top.screen.emptyText
                color: AppContext.theme.mutedText
                font.pixelSize: 15
            }
        }
    }

    // One order or booking: a heading over the first of its kind, then the card with its lines
    // and its buttons.
    component OrderCard: Item {
        id: entry

        required property var record
        required property OrdersScreenState screen

        height: card.y + card.height + 10

        KavriText {
            objectName: "ordersHeading"
            x: 16
            y: 12
            visible: entry.record.heading !== ""
            text: entry.record.heading
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        Rectangle {
            id: card
            objectName: entry.record.isOrder ? "orderCard" : "bookingCard"
            x: 16
            y: entry.record.heading !== "" ? 44 : 0
            width: entry.width - 32
            height: lines.implicitHeight + 28
            radius: 14
            color: AppContext.theme.card

            Column {
                id: lines
                x: 14
                y: 14
                width: card.width - 28
                spacing: 6

                KavriText {
                    objectName: "cardHeadline"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: entry.record.headline
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                KavriText {
                    objectName: "cardDetail"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: entry.record.detail
                    font.pixelSize: 14
                }
                KavriText {
                    objectName: "cardContact"
                    width: parent.width
                    visible: entry.record.contact !== ""
                    wrapMode: Text.Wrap
                    text: entry.record.contact
                    color: AppContext.theme.mutedText
                    font.pixelSize: 13
                }
                KavriText {
                    objectName: "cardNote"
                    width: parent.width
                    visible: entry.record.note !== ""
                    wrapMode: Text.Wrap
                    text: entry.record.note
                    color: AppContext.theme.mutedText
                    font.pixelSize: 13
                    font.italic: true
                }
                Flow {
                    width: parent.width
                    visible: entry.record.buttons.length > 0
                    spacing: 8

                    Repeater {
                        model: entry.record.buttons

                        StatusButton {
                            required property var modelData

                            text: modelData.label
                            fill: modelData.tone === "success" ? AppContext.theme.success
                                : modelData.tone === "danger" ? AppContext.theme.error : AppContext.theme.primary
                            onClicked: entry.screen.setStatus(entry.record.table, entry.record.id, modelData.status)
                        }
                    }
                }
            }
        }
    }

    PullToRefresh {
        anchors.fill: parent
        holding: screenState.pulling
        onRefresh: screenState.refresh()

        ListView {
            id: list
            objectName: "ordersList"
            anchors.fill: parent
            clip: true
            model: screenState.cards
            bottomMargin: 16
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar {}

            // Views made through Repeaters: a ListView cannot make header or section views from
            // this file's bound components.
            delegate: Column {
                id: row

                required property var record

                width: list.width

                Repeater {
                    model: row.record.isTop ? 1 : 0

                    ListTop {
                        width: row.width
                        screen: screenState
                        viewHeight: list.height
                    }
                }
                Repeater {
                    model: row.record.isTop ? 0 : 1

                    OrderCard {
                        width: row.width
                        record: row.record
                        screen: screenState
                    }
                }
            }
        }
    }
}
