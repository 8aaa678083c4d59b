pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// Another user's public page: cover, avatar, name with badge and tier, handle, place, bio, the
// three figures, "Message" and follow, then the grid of the user's listings.
Page {
    id: root
    objectName: "publicProfileScreen"

    required property string userId

    PublicProfileScreenState {
        id: screenState
        userId: root.userId
        // Hidden while another page lies above it; shown again when that page closes.
        pageShown: root.visible
    }

    header: KavriAppBar {
        title: "Profile"
        scrolledUnder: scroller.contentY > 0
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    Spinner {
        objectName: "publicProfileSpinner"
        anchors.centerIn: parent
        size: 32
        stroke: 3
        visible: screenState.phase === "loading"
    }

    KavriText {
        objectName: "profileNotFound"
        anchors.centerIn: parent
        visible: screenState.phase === "notFound"
        text: "Profile not found"
        color: AppContext.theme.mutedText
        font.pixelSize: 15
    }

    Flickable {
        id: scroller
        objectName: "publicProfileScroller"
        anchors.fill: parent
        visible: screenState.phase === "page"
        clip: true
        contentWidth: scroller.width
        contentHeight: content.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 16

            Cover {
                width: content.width
                pictureUrl: screenState.coverUrl
                gradientStart: screenState.gradientStart
                gradientEnd: screenState.gradientEnd
            }

            Row {
                width: content.width
                spacing: 14

                Rectangle {
                    id: avatar
                    objectName: "sellerAvatar"
                    width: 64
                    height: 64
                    radius: 32
                    color: AppContext.theme.avatarTint

                    KavriText {
                        objectName: "sellerInitial"
                        anchors.centerIn: parent
                        visible: screenState.avatarUrl === ""
                        text: screenState.initial
                        color: AppContext.theme.primary
                        font.pixelSize: 26
                        font.bold: true
                    }
                    NetworkImage {
                        objectName: "sellerAvatarPicture"
                        anchors.fill: parent
                        visible: screenState.avatarUrl !== ""
                        avatar: true
                        cached: false
                        radius: 32
                        source: screenState.avatarUrl
                    }
                }

                Column {
                    width: parent.width - avatar.width - parent.spacing
                    spacing: 5

                    Item {
                        width: parent.width
                        height: Math.max(nameRow.height, menu.height)

                        Row {
                            id: nameRow
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - menu.width - 4
                            spacing: 4

                            KavriText {
                                id: name
                                objectName: "sellerName"
                                width: Math.min(implicitWidth, nameRow.width - (badge.visible ? badge.width + 4 : 0))
                                userText: screenState.displayName
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 20
                                font.bold: true
                            }
                            VerifiedBadge {
                                id: badge
                                objectName: "sellerVerified"
                                anchors.verticalCenter: name.verticalCenter
                                visible: screenState.verified
                                size: 18
                            }
                        }
                        ProfileActionsMenu {
                            id: menu
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            userId: root.userId
                            page: root
                        }
                    }
                    Rectangle {
                        objectName: "sellerTier"
                        visible: screenState.tierText !== ""
                        width: tierText.implicitWidth + 16
                        height: tierText.implicitHeight + 6
                        radius: height / 2
                        color: AppContext.theme.accentTint

                        KavriText {
                            id: tierText
                            objectName: "sellerTierText"
                            anchors.centerIn: parent
                            text: screenState.tierText
                            color: AppContext.theme.primary
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }
                    KavriText {
                        objectName: "sellerHandle"
                        visible: screenState.handleText !== ""
                        width: parent.width
                        elide: Text.ElideRight
                        userText: screenState.handleText
                        color: AppContext.theme.primary
                        font.pixelSize: 14
                    }
                    KavriText {
                        objectName: "sellerPlace"
                        visible: screenState.placeText !== ""
                        width: parent.width
                        elide: Text.ElideRight
                        userText: screenState.placeText
                        color: AppContext.theme.mutedText
                        font.pixelSize: 13
                    }
                }
            }

            KavriText {
                objectName: "sellerBio"
                visible: screenState.bio !== ""
                width: content.width
                wrapMode: Text.Wrap
                userText: screenState.bio
                color: AppContext.theme.bodyText
                font.pixelSize: 14
            }

            Row {
                id: stats
                width: content.width

                Stat {
                    objectName: "ratingStat"
                    width: stats.width / 3
                    value: screenState.ratingText
                    label: "rating"
                }
                Stat {
                    objectName: "reviewsStat"
                    width: stats.width / 3
                    value: screenState.reviewsText
                    label: "reviews"
                }
                Stat {
                    objectName: "followersStat"
                    width: stats.width / 3
                    value: screenState.followersText
                    label: "followers"
                }
            }

            Row {
                id: actions
                width: content.width
                spacing: 12

                MessageButton {
                    width: (actions.width - actions.spacing) / 2
                    onClicked: screenState.message()
                }
                // Made with the page, so its flag is read once the page is there.
                Repeater {
                    model: screenState.phase === "page" ? 1 : 0

                    FollowButton {
                        width: (actions.width - actions.spacing) / 2
                        followingId: root.userId
                    }
                }
            }

            Rectangle {
                width: content.width
                height: 1
                color: AppContext.theme.divider
            }

            KavriText {
                objectName: "listingsHeading"
                // The whole row, so the heading starts at the start edge in either direction.
                width: content.width
                text: screenState.listingsHeading
                font.pixelSize: 17
                font.bold: true
            }

            PageWindow {
                width: content.width
                page: scroller
                view: grid

                GridView {
                    id: grid
                    objectName: "sellerListings"

                    readonly property real gap: 10
                    readonly property real tileWidth: (grid.width - grid.gap) / 2

                    width: parent.width
                    cellWidth: grid.width / 2
                    cellHeight: grid.tileWidth / 0.78 + grid.gap
                    model: screenState.listings

                    // Each tile keeps to the outer edge of its column, the gap between the two.
                    delegate: Item {
                        id: cell

                        required property var record
                        required property int index

                        width: grid.cellWidth
                        height: grid.cellHeight

                        ListingTile {
                            id: tileItem
                            anchors.left: cell.index % 2 === 0 ? cell.left : undefined
                            anchors.right: cell.index % 2 === 1 ? cell.right : undefined
                            width: grid.tileWidth
                            height: grid.tileWidth / 0.78
                            record: cell.record
                            onClicked: screenState.openListing(tileItem.record.id)
                        }
                    }
                }
            }
        }
    }

    // The cover picture, 130 high, or the 90-high gradient without one; corners of 16.
    component Cover: Item {
        id: cover
        objectName: "sellerCover"

        property string pictureUrl
        property color gradientStart
        property color gradientEnd
        readonly property bool hasPicture: cover.pictureUrl !== ""

        height: cover.hasPicture ? 130 : 90

        Rectangle {
            objectName: "sellerCoverGradient"
            anchors.fill: parent
            visible: !cover.hasPicture
            radius: 16
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: cover.gradientStart }
                GradientStop { position: 1; color: cover.gradientEnd }
            }
        }
        NetworkImage {
            objectName: "sellerCoverPicture"
            anchors.fill: parent
            visible: cover.hasPicture
            cached: false
            radius: 16
            source: cover.pictureUrl
        }
    }

    // A bold value over a small muted label.
    component Stat: Column {
        id: stat

        property string value
        property string label

        spacing: 2

        KavriText {
            objectName: "statValue"
            anchors.horizontalCenter: parent.horizontalCenter
            text: stat.value
            font.pixelSize: 17
            font.bold: true
        }
        KavriText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: stat.label
            color: AppContext.theme.mutedText
            font.pixelSize: 12
        }
    }

    // "Message": the accent button with the white chat bubble.
    component MessageButton: AbstractButton {
        id: messageButton
        objectName: "messageButton"

        height: 44
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: messageButton.clicked()
        Keys.onEnterPressed: messageButton.clicked()
        background: Rectangle {
            radius: AppContext.theme.buttonRadius
            color: AppContext.theme.primary

            FocusRing {
                shown: messageButton.visualFocus
                radius: AppContext.theme.buttonRadius + 3
            }
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chat_bubble"
                    size: 18
                    color: AppContext.theme.onPrimary
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Message"
                    color: AppContext.theme.onPrimary
                    font.pixelSize: 15
                    font.bold: true
                }
            }
        }
    }

    // Follow or Following, outlined in the accent colour; an empty box on one's own page.
    component FollowButton: Item {
        id: follow

        required property string followingId

        height: 44

        FollowButtonState {
            id: followState
            followingId: follow.followingId
        }

        AbstractButton {
            id: followButton
            objectName: "followButton"
            anchors.fill: parent
            visible: followState.shown
            focusPolicy: Qt.StrongFocus
            opacity: followState.busy ? 0.6 : 1
            Keys.onReturnPressed: followButton.clicked()
            Keys.onEnterPressed: followButton.clicked()
            onClicked: followState.toggle()
            background: Rectangle {
                radius: AppContext.theme.buttonRadius
                color: "transparent"
                border.width: 1
                border.color: AppContext.theme.primary

                FocusRing {
                    shown: followButton.visualFocus
                    radius: AppContext.theme.buttonRadius + 3
                }
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: followState.iconName
                        size: 18
                        color: AppContext.theme.primary
                    }
                    KavriText {
                        objectName: "followLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: followState.label
                        color: AppContext.theme.primary
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }

    // One listing: its first picture (a grey box without one), the price and the title.
    component ListingTile: AbstractButton {
        id: tile
        objectName: "sellerListingTile"

        required property var record

        padding: 0
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: tile.clicked()
        Keys.onEnterPressed: tile.clicked()
        background: Rectangle {
            radius: 12
            color: AppContext.theme.card

            FocusRing {
                shown: tile.visualFocus
                radius: 14
            }
        }
        Item {
            anchors.fill: parent

            Rectangle {
                objectName: "tileNoPicture"
                width: tile.width
                height: picture.height
                visible: tile.record.imageUrl === ""
                radius: 12
                color: AppContext.theme.surfaceVariant
            }
            NetworkImage {
                id: picture
                objectName: "tilePicture"
                width: tile.width
                height: tile.height - texts.height - 16
                visible: tile.record.imageUrl !== ""
                cached: false
                radius: 12
                topCornersOnly: true
                source: tile.record.imageUrl
            }
            Column {
                id: texts
                x: 10
                y: picture.height + 8
                width: tile.width - 20
                spacing: 2

                KavriText {
                    objectName: "tilePrice"
                    width: parent.width
                    elide: Text.ElideRight
                    text: tile.record.priceText
                    color: AppContext.theme.primary
                    font.pixelSize: 14
                    font.bold: true
                }
                KavriText {
                    objectName: "tileTitle"
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    userText: tile.record.title
                    font.pixelSize: 13
                }
            }
        }
    }
}
