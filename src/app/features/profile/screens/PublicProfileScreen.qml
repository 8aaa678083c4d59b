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

            PublicProfileCover {
                width: content.width
                pictureUrl: screenState.coverUrl
                gradientStart: screenState.gradientStart
                gradientEnd: screenState.gradientEnd
            }

            PublicProfileIdentity {
                width: content.width
                screenState: screenState
                userId: root.userId
                page: root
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

            PublicProfileStats {
                width: content.width
                screenState: screenState
            }

            PublicProfileActions {
                width: content.width
                screenState: screenState
                userId: root.userId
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

            PublicProfileListings {
                width: content.width
                page: scroller
                screenState: screenState
            }
        }
    }
}
