pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The user's service bookings in two tabs, "My Bookings" (as client) and "Incoming" (as
// provider), each a list of cards with the status chip and the buttons that move a booking on.
// BookingsScreenState decides the texts, the colours and the buttons.
Page {
    id: root
    objectName: "bookingsScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    BookingsScreenState {
        id: screenState
    }

    header: Column {
        KavriAppBar {
            width: parent.width
            title: "Bookings"
        }
        TabBar {
            id: tabs
            objectName: "bookingTabs"
            width: parent.width
            currentIndex: screenState.tab
            onCurrentIndexChanged: screenState.showTab(tabs.currentIndex)
            background: Rectangle {
                color: AppContext.theme.appBarBackground
            }
            // The tab-wide highlight of the style gives way to the labels' own underline.
            contentItem: ListView {
                model: tabs.contentModel
                currentIndex: tabs.currentIndex
                orientation: ListView.Horizontal
                interactive: false
                boundsBehavior: Flickable.StopAtBounds
            }

            Repeater {
                model: ["My Bookings", "Incoming"]

                TabButton {
                    id: tabButton

                    required property string modelData
                    required property int index

                    readonly property bool current: tabs.currentIndex === tabButton.index

                    objectName: "bookingTab" + index
                    text: modelData
                    contentItem: Item {
                        implicitHeight: 46

                        KavriText {
                            objectName: "bookingTabLabel" + tabButton.index
                            anchors.centerIn: parent
                            text: tabButton.text
                            color: tabButton.current ? AppContext.theme.primary : AppContext.theme.mutedText
                            font.pixelSize: 14
                            font.weight: Font.DemiBold

                            // The indicator, as wide as the label, at the foot of the bar.
                            Rectangle {
                                visible: tabButton.current
                                y: parent.height + 12
                                width: parent.width
                                height: 2
                                color: AppContext.theme.primary
                            }
                        }
                    }
                }
            }
        }
    }

    // One booking: title and chip, the other party, the day and the age, the notes, the buttons.
    component BookingCardView: KavriCard {
        id: card

        required property var booking
        property bool incoming: false
        signal statusChosen(string bookingId, string status)

        objectName: "bookingCard_" + card.booking.id
        implicitHeight: body.implicitHeight + 32

        Column {
            id: body
            x: 16
            y: 16
            width: card.width - 32
            spacing: 10

            Row {
                width: parent.width
                spacing: 8

                KavriText {
                    objectName: "bookingTitle"
                    width: parent.width - chip.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.booking.title
                    color: AppContext.theme.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: chip
                    objectName: "statusChip"
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipText.implicitWidth + 20
                    height: chipText.implicitHeight + 8
                    radius: height / 2
                    color: card.booking.statusBackground

                    KavriText {
                        id: chipText
                        objectName: "statusChipText"
                        anchors.centerIn: parent
                        text: card.booking.statusLabel
                        color: card.booking.statusForeground
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
            Item {
                width: parent.width
                implicitHeight: infoRow.implicitHeight

                Row {
                    id: infoRow
                    objectName: "bookingInfo"
                    anchors.left: parent.left
                    spacing: 4

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "person"
                        size: 15
                        color: AppContext.theme.mutedText
                    }
                    KavriText {
                        objectName: "bookingParty"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.booking.otherParty
                        color: AppContext.theme.mutedText
                        font.pixelSize: 13
                    }
                    Item { width: 8; height: 1 }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "calendar_today"
                        size: 14
                        color: AppContext.theme.mutedText
                    }
                    KavriText {
                        objectName: "bookingDate"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.booking.dateText
                        color: AppContext.theme.mutedText
                        font.pixelSize: 13
                    }
                }
                KavriText {
                    objectName: "bookingAge"
                    visible: card.booking.ageText !== ""
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.booking.ageText
                    color: AppContext.theme.mutedText
                    font.pixelSize: 12
                }
            }
            KavriText {
                objectName: "bookingNotes"
                visible: card.booking.notes !== ""
                width: parent.width
                text: card.booking.notes
                color: AppContext.theme.bodyText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Row {
                id: buttons
                objectName: "bookingButtons"
                visible: card.booking.actions.length > 0
                width: parent.width
                spacing: 10

                Repeater {
                    model: card.booking.actions

                    Button {
                        id: action

                        required property var modelData

                        readonly property bool filled: modelData.kind === "accept" || modelData.kind === "complete"

                        objectName: "bookingAction_" + modelData.kind
                        width: (buttons.width - buttons.spacing * (card.booking.actions.length - 1))
                               / card.booking.actions.length
                        height: 40
                        topInset: 0
                        bottomInset: 0
                        text: modelData.label
                        onClicked: card.statusChosen(card.booking.id, action.modelData.status)
                        background: Rectangle {
                            radius: 10
                            color: action.filled ? AppContext.theme.success : "transparent"
                            border.width: action.filled ? 0 : 1
                            border.color: AppContext.theme.error

                            FocusRing {
                                shown: action.visualFocus
                                radius: 13
                            }
                        }
                        contentItem: KavriText {
                            text: action.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: action.filled ? AppContext.theme.onPrimary : AppContext.theme.error
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }

    // One tab: a spinner, the error, the empty view or the cards; pulling reloads the tab.
    component BookingsList: Item {
        id: list

        property var cards: null
        property string emptyText
        property bool incoming: false
        signal statusChosen(string bookingId, string status)
        signal refreshRequested()

        Spinner {
            objectName: "bookingsLoading"
            anchors.centerIn: parent
            visible: list.cards !== null && list.cards.loading
        }
        KavriText {
            objectName: "bookingsError"
            anchors.centerIn: parent
            visible: list.cards !== null && !list.cards.loading && list.cards.error !== ""
                     && list.cards.count === 0
            text: "Error: " + (list.cards !== null ? list.cards.error : "")
            color: AppContext.theme.text
        }
        // The tab's failure: F5 asks again (the pull is hidden then).
        ReloadShortcut {
            enabled: list.SwipeView.isCurrentItem && list.visible && list.cards !== null && !list.cards.loading
                     && list.cards.error !== ""
            onActivated: list.refreshRequested()
        }
        PullToRefresh {
            anchors.fill: parent
            visible: list.cards !== null && !list.cards.loading && list.cards.error === ""
            // F5 reloads the tab on show only (two live shortcuts would cancel each other out).
            enabled: list.SwipeView.isCurrentItem
            onRefresh: list.refreshRequested()

            ListView {
                id: cardList
                objectName: list.incoming ? "incomingList" : "myBookingsList"
                anchors.fill: parent
                topMargin: 16
                bottomMargin: 16
                spacing: 10
                clip: true
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                model: list.cards

                delegate: BookingCardView {
                    required property var record

                    x: 16
                    width: cardList.width - 32
                    booking: record
                    incoming: list.incoming
                    onStatusChosen: (bookingId, status) => list.statusChosen(bookingId, status)
                }

                // The empty view scrolls with the list, so an empty tab can be pulled too.
                Column {
                    objectName: "bookingsEmpty"
                    visible: cardList.count === 0
                    y: (cardList.height - height) / 2 - cardList.topMargin
                    width: cardList.width
                    spacing: 12

                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "calendar_today"
                        size: 64
                        color: AppContext.theme.mutedText
                    }
                    KavriText {
                        objectName: "bookingsEmptyText"
                        width: parent.width - 48
                        anchors.horizontalCenter: parent.horizontalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: list.emptyText
                        color: AppContext.theme.mutedText
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    SwipeView {
        id: pages
        objectName: "bookingPages"
        anchors.fill: parent
        currentIndex: screenState.tab
        onCurrentIndexChanged: screenState.showTab(pages.currentIndex)
        clip: true

        BookingsList {
            objectName: "myBookingsTab"
            cards: screenState.mine
            emptyText: "No bookings yet.\nBook a service to get started."
            incoming: false
            onStatusChosen: (bookingId, status) => screenState.changeStatus(bookingId, status, false)
            onRefreshRequested: screenState.refresh(false)
        }
        BookingsList {
            objectName: "incomingTab"
            cards: screenState.incoming
            emptyText: "No incoming requests yet."
            incoming: true
            onStatusChosen: (bookingId, status) => screenState.changeStatus(bookingId, status, true)
            onRefreshRequested: screenState.refresh(true)
        }
    }

    // The pages' view grows its highlight to the page size at 400 a second after opening; mirrored,
    // that growth moves the highlight's start, so a tab chosen meanwhile slid past its page and
    // back. The highlight takes its size at once instead.
    Binding {
        target: pages.contentItem
        property: "highlightResizeVelocity"
        value: -1
    }
}
