pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Kavri

// The profile tab: the shop header scrolls away, the tab bar stays pinned at the top, and the chosen
// tab's grid (or its prompt, empty state or spinner) scrolls beneath it.
Page {
    id: root
    objectName: "profileScreen"

    required property int initialTab

    ProfileScreenState {
        id: screenState
        initialTab: root.initialTab
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    Spinner {
        objectName: "profileSpinner"
        anchors.centerIn: parent
        size: 32
        stroke: 3
        visible: screenState.phase === "loading"
    }

    KavriText {
        objectName: "profileError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: screenState.phase === "error"
        text: screenState.errorText
    }

    // The page scrolls as one: the header, room for the pinned tab bar, then the chosen tab.
    Flickable {
        id: scroller
        objectName: "profileScroller"

        readonly property bool mine: screenState.currentTab === 0
        readonly property string tabPhase: scroller.mine ? screenState.listingsPhase : screenState.savedPhase

        anchors.fill: parent
        visible: screenState.phase === "page"
        clip: true
        contentWidth: scroller.width
        contentHeight: pageColumn.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: pageColumn
            width: scroller.width

            ProfileHeader {
                width: pageColumn.width
                shop: screenState
                page: root
            }
            Item {
                id: tabRoom
                width: 1
                height: tabs.height + 12
            }
            PageWindow {
                x: 16
                width: pageColumn.width - 32
                visible: scroller.tabPhase === "grid"
                page: scroller
                view: grid

                GridView {
                    id: grid
                    objectName: "profileGrid"

                    readonly property real gap: 12

                    width: parent.width
                    cellWidth: Math.floor(grid.width / 2)
                    cellHeight: Math.round(grid.cellWidth / 0.72)
                    model: scroller.tabPhase === "grid" ? (scroller.mine ? screenState.listings : screenState.saved) : null

                    delegate: Item {
                        id: cell

                        required property var record
                        required property string status
                        readonly property bool paused: scroller.mine && screenState.isPaused(cell.status)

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
                                if (scroller.mine)
                                    screenState.confirmDelete(cell.record.id, root);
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
                            color: screenState.pausedColor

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
                            visible: scroller.mine
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: "Delete"
                            ToolTip.text: "Delete"
                            ToolTip.visible: deleteButton.hovered
                            ToolTip.delay: 500
                            onClicked: screenState.confirmDelete(cell.record.id, root)
                            background: Rectangle {
                                radius: width / 2
                                color: screenState.discColor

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
            // The tab's state when it shows no grid: a spinner, the error, the visitor's prompt or
            // the empty state; under a grid, a little room at the end.
            Item {
                width: pageColumn.width
                height: scroller.tabPhase === "grid" ? 24 : Math.max(340, scroller.height - tabRoom.height)

                Spinner {
                    objectName: "tabSpinner"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 48
                    size: 28
                    visible: scroller.tabPhase === "loading"
                }
                KavriText {
                    objectName: "tabError"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 48
                    visible: scroller.tabPhase === "error"
                    text: screenState.tabError(scroller.mine ? 0 : 1)
                }
                AuthPromptTab {
                    objectName: scroller.mine ? "listingsPrompt" : "savedPrompt"
                    x: 16
                    width: parent.width - 32
                    visible: scroller.tabPhase === "prompt"
                    icon: scroller.mine ? "storefront" : "favorite_border"
                    title: scroller.mine ? "Your listings will appear here" : "Save items you love"
                    subtitle: scroller.mine ? "Create an account to start selling" : "Create an account to save favourites"
                    onAction: screenState.signUp()
                }
                EmptyTab {
                    objectName: scroller.mine ? "listingsEmpty" : "savedEmpty"
                    x: 16
                    width: parent.width - 32
                    visible: scroller.tabPhase === "empty"
                    icon: scroller.mine ? "storefront" : "favorite_border"
                    message: scroller.mine ? "No listings yet" : "Nothing saved yet"
                    buttonLabel: scroller.mine ? "Post a listing" : ""
                    onAction: screenState.postListing()
                }
            }
        }
    }

    // Pinned under the top once the header has scrolled away.
    TabBar {
        id: tabs
        objectName: "profileTabs"
        visible: scroller.visible
        width: parent.width
        y: Math.max(0, tabRoom.y - scroller.contentY)
        currentIndex: screenState.currentTab
        onCurrentIndexChanged: screenState.currentTab = tabs.currentIndex
        background: Rectangle {
            color: AppContext.theme.pageBackground

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppContext.theme.divider
            }
        }

        ProfileTab {
            objectName: "listingsTab"
            text: "My Listings"
        }
        ProfileTab {
            objectName: "savedTab"
            text: "Saved"
        }
    }

    component ProfileTab: TabButton {
        id: tab
        font.family: AppContext.theme.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
        font.capitalization: Font.MixedCase
        contentItem: KavriText {
            text: tab.text
            font: tab.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: tab.checked ? AppContext.theme.primary : AppContext.theme.mutedText
        }
        background: Item {
            implicitHeight: 46

            Rectangle {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width
                height: 2
                visible: tab.checked
                color: AppContext.theme.primary
            }
        }
    }

    // The header that scrolls away: cover, avatar, name, counters, bio and the three buttons.
    component ProfileHeader: Column {
        id: header

        required property ProfileScreenState shop
        required property Item page

        spacing: 12

        Item {
            objectName: "profileCover"
            width: header.width
            height: 150

            Shape {
                id: placeholder
                objectName: "coverPlaceholder"
                anchors.fill: parent

                ShapePath {
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0
                        y1: 0
                        x2: placeholder.width
                        y2: placeholder.height
                        GradientStop { position: 0; color: header.shop.coverTopColor }
                        GradientStop { position: 1; color: header.shop.coverBottomColor }
                    }
                    PathLine { x: placeholder.width; y: 0 }
                    PathLine { x: placeholder.width; y: placeholder.height }
                    PathLine { x: 0; y: placeholder.height }
                    PathLine { x: 0; y: 0 }
                }
            }
            NetworkImage {
                objectName: "coverPicture"
                anchors.fill: parent
                visible: header.shop.coverUrl !== "" && status === RemoteImage.Ready
                source: header.shop.coverUrl
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.3; color: "transparent" }
                    GradientStop { position: 1; color: header.shop.shadeColor }
                }
            }
            Row {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12
                spacing: 8

                CoverAction {
                    objectName: "adminAction"
                    visible: header.shop.admin
                    icon.name: "insights"
                    label: "CEO Intelligence"
                    disc: header.shop.discColor
                    onClicked: header.shop.openAdmin()
                }
                CoverAction {
                    objectName: "settingsAction"
                    icon.name: "settings"
                    label: "Settings"
                    disc: header.shop.discColor
                    onClicked: header.shop.openSettings()
                }
            }
            AbstractButton {
                id: coverChip
                objectName: "editCoverChip"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                visible: header.shop.signedIn
                focusPolicy: Qt.StrongFocus
                padding: 8
                leftPadding: 10
                rightPadding: 12
                onClicked: header.shop.pickCover()
                background: Rectangle {
                    radius: height / 2
                    color: header.shop.discColor

                    FocusRing {
                        shown: coverChip.visualFocus
                        radius: height / 2 + 3
                    }
                }
                contentItem: Row {
                    spacing: 6

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "photo_camera"
                        size: 16
                        color: AppContext.theme.onDark
                    }
                    KavriText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Edit cover"
                        color: AppContext.theme.onDark
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        Row {
            x: 16
            width: header.width - 32
            spacing: 14

            AbstractButton {
                id: avatar
                objectName: "profileAvatar"
                width: 88
                height: 88
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Profile picture"
                onClicked: header.shop.tapAvatar()
                background: Rectangle {
                    radius: width / 2
                    color: AppContext.theme.avatarTint

                    FocusRing {
                        shown: avatar.visualFocus
                        radius: width / 2 + 3
                    }
                }
                contentItem: Item {
                    KavriText {
                        objectName: "avatarLetter"
                        anchors.centerIn: parent
                        visible: header.shop.avatarUrl === ""
                        text: header.shop.avatarLetter
                        color: AppContext.theme.primary
                        font.pixelSize: 34
                        font.bold: true
                    }
                    NetworkImage {
                        objectName: "avatarPicture"
                        anchors.fill: parent
                        visible: header.shop.avatarUrl !== ""
                        avatar: true
                        radius: width / 2
                        source: header.shop.avatarUrl
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: 26
                        height: 26
                        radius: 13
                        color: AppContext.theme.primary
                        border.width: 2
                        border.color: AppContext.theme.pageBackground

                        Icon {
                            anchors.centerIn: parent
                            name: "photo_camera"
                            size: 13
                            color: AppContext.theme.onPrimary
                        }
                    }
                }
            }

            Column {
                width: parent.width - avatar.width - parent.spacing
                anchors.verticalCenter: avatar.verticalCenter
                spacing: 6

                Row {
                    width: parent.width
                    spacing: 4

                    KavriText {
                        id: name
                        objectName: "profileName"
                        width: Math.min(implicitWidth, parent.width - (tick.visible ? tick.width + 4 : 0))
                        text: header.shop.displayName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 20
                        font.bold: true
                    }
                    Icon {
                        id: tick
                        objectName: "profileVerified"
                        anchors.verticalCenter: name.verticalCenter
                        visible: header.shop.verified
                        name: "verified"
                        size: 18
                        color: AppContext.theme.primary
                    }
                }
                // As wide as the column, so a mirrored layout starts them at the right.
                Row {
                    objectName: "profileLocation"
                    width: parent.width
                    visible: header.shop.locationText !== ""
                    spacing: 3

                    Icon {
                        name: "location_on"
                        size: 14
                        color: AppContext.theme.mutedText
                    }
                    KavriText {
                        text: header.shop.locationText
                        color: AppContext.theme.mutedText
                        font.pixelSize: 13
                    }
                }
                Row {
                    objectName: "profileFigures"
                    width: parent.width
                    spacing: 8

                    StatBubble {
                        objectName: "reviewsBubble"
                        label: "Reviews"
                        value: header.shop.reviewsText
                    }
                    StatBubble {
                        objectName: "ratingBubble"
                        label: "Rating"
                        value: header.shop.ratingText
                    }
                }
            }
        }

        KavriText {
            objectName: "profileBio"
            x: 16
            width: header.width - 32
            visible: header.shop.bio !== ""
            text: header.shop.bio
            wrapMode: Text.Wrap
            color: AppContext.theme.mutedText
            font.pixelSize: 14
        }

        Row {
            id: buttons
            x: 16
            width: header.width - 32
            spacing: 8

            HeaderButton {
                objectName: "editShopButton"
                width: (buttons.width - 2 * buttons.spacing) / 3
                icon.name: header.shop.signedIn ? "edit" : "lock"
                text: header.shop.signedIn ? "Edit Shop" : "Sign Up"
                tint: AppContext.theme.primary
                onClicked: header.shop.editOrSignUp()
            }
            HeaderButton {
                objectName: "adsButton"
                width: (buttons.width - 2 * buttons.spacing) / 3
                icon.name: "trending_up"
                text: "Ads"
                tint: header.shop.adsColor
                onClicked: header.shop.openAds(header.page)
            }
            HeaderButton {
                objectName: "analyticsButton"
                width: (buttons.width - 2 * buttons.spacing) / 3
                icon.name: header.shop.signedIn ? "analytics" : "lock"
                text: "Analytics"
                tint: header.shop.analyticsColor
                onClicked: header.shop.openAnalytics()
            }
        }
    }

    // A circular button on the cover with its label as tooltip.
    component CoverAction: AbstractButton {
        id: action
        property string label
        property color disc
        width: 38
        height: 38
        focusPolicy: Qt.StrongFocus
        Accessible.name: action.label
        ToolTip.text: action.label
        ToolTip.visible: action.hovered || action.visualFocus
        ToolTip.delay: 500
        background: Rectangle {
            radius: width / 2
            color: action.disc

            FocusRing {
                shown: action.visualFocus
                radius: width / 2 + 3
            }
        }
        contentItem: Icon {
            name: action.icon.name
            size: 20
            color: AppContext.theme.onDark
        }
    }

    // A value over a small label in a small rounded box.
    component StatBubble: Rectangle {
        id: bubble
        property string label
        property string value
        width: Math.max(64, bubbleColumn.implicitWidth + 20)
        height: bubbleColumn.implicitHeight + 10
        radius: 8
        color: AppContext.theme.card

        Column {
            id: bubbleColumn
            anchors.centerIn: parent

            KavriText {
                objectName: "statValue"
                anchors.horizontalCenter: parent.horizontalCenter
                text: bubble.value
                font.pixelSize: 15
                font.bold: true
            }
            KavriText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: bubble.label
                color: AppContext.theme.mutedText
                font.pixelSize: 11
            }
        }
    }

    // An outlined button in the given colour, with an icon before its label.
    component HeaderButton: AbstractButton {
        id: headerButton
        property color tint
        height: 40
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: headerButton.clicked()
        Keys.onEnterPressed: headerButton.clicked()
        background: Rectangle {
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: headerButton.tint

            FocusRing {
                shown: headerButton.visualFocus
                radius: 13
            }
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 5

                Icon {
                    objectName: headerButton.objectName + "Icon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: headerButton.icon.name
                    size: 16
                    color: headerButton.tint
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: headerButton.text
                    color: headerButton.tint
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    // The sign-up prompt of a tab for a visitor.
    component AuthPromptTab: Column {
        id: prompt
        property string icon
        property string title
        property string subtitle
        signal action()
        topPadding: 40
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            radius: 40
            color: AppContext.theme.accentTint

            Icon {
                anchors.centerIn: parent
                name: prompt.icon
                size: 38
                color: AppContext.theme.primary
            }
        }
        KavriText {
            width: prompt.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: prompt.title
            font.pixelSize: 18
            font.bold: true
        }
        KavriText {
            width: prompt.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: prompt.subtitle
            color: AppContext.theme.mutedText
            font.pixelSize: 14
        }
        PrimaryButton {
            objectName: "promptSignUp"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(prompt.width - 32, 320)
            text: "Sign Up for Free"
            onClicked: prompt.action()
        }
        LinkText {
            objectName: "promptLogIn"
            anchors.horizontalCenter: parent.horizontalCenter
            padding: 8
            text: "Already have an account? Log In"
            color: AppContext.theme.primary
            onClicked: prompt.action()
        }
    }

    // The empty state of a tab, with an optional button.
    component EmptyTab: Column {
        id: empty
        property string icon
        property string message
        property string buttonLabel
        signal action()
        topPadding: 48
        spacing: 12

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: empty.icon
            size: 56
            color: AppContext.theme.mutedText
        }
        KavriText {
            width: empty.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.message
            color: AppContext.theme.mutedText
            font.pixelSize: 15
        }
        PrimaryButton {
            objectName: "emptyTabButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            visible: empty.buttonLabel !== ""
            text: empty.buttonLabel
            onClicked: empty.action()
        }
    }
}
