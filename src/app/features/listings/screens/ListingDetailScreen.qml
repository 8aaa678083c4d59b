pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// One product listing in full: gallery, price and facts, seller, description, specifications,
// ordering and reporting, details, reviews and similar listings, under a see-through top bar and
// above the share and message bar.
Page {
    id: root
    objectName: "listingDetailScreen"

    required property string itemId

    ListingDetailScreenState {
        id: screenState
        itemId: root.itemId
    }
    ReloadShortcut {
        enabled: root.visible
        onActivated: screenState.reload()
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    ListingSkeleton {
        screenState: screenState
        page: root
    }
    DetailFailure {
        phase: screenState.phase
        errorText: screenState.errorText
        notFoundText: "Listing not found."
        messageName: "listingMessage"
    }

    // The loaded listing, made once it is there.
    Repeater {
        model: screenState.phase === "loaded" ? 1 : 0

    Item {
        id: body

        readonly property var product: screenState.product

        width: root.availableWidth
        height: root.availableHeight

        Flickable {
            id: scroller
            objectName: "listingScroller"
            anchors.top: parent.top
            anchors.bottom: actionBar.visible ? actionBar.top : parent.bottom
            width: parent.width
            contentWidth: width
            contentHeight: content.height + 32
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: PageScrollBar {
                id: scrollerBar
            }

            Column {
                id: content
                objectName: "listingContent"
                x: scrollerBar.contentStart
                width: scroller.width - scrollerBar.room
                spacing: 16

                ListingGallery {
                    id: pictures
                    screen: screenState
                    width: parent.width
                    images: screenState.images
                    badge: screenState.badgeText
                    sponsored: body.product.isSponsored
                }
                ListingHeadline {
                    screenState: screenState
                    product: body.product
                }

                Column {
                    x: 16
                    width: parent.width - 32
                    spacing: 16

                    ListingSellerCard {
                        screen: screenState
                        width: parent.width
                        product: body.product
                    }
                    ListingDescriptionCard {
                        screenState: screenState
                    }
                    SpecsCard {
                        id: specsCard
                        width: parent.width
                        productId: screenState.itemId
                    }
                    Connections {
                        target: screenState
                        function onListingReloaded() { specsCard.reload(); }
                    }
                    ListingBuyerActions {
                        screenState: screenState
                        page: root
                        product: body.product
                    }
                    ListingDetailsCard {
                        screenState: screenState
                    }
                    OwnerEditCard {
                        width: parent.width
                        product: body.product
                        page: root
                    }
                    ListingReviewsSection {
                        screen: screenState
                        page: root
                        width: parent.width
                    }
                }

                ListingSimilar {
                    width: parent.width
                    screenState: screenState
                }
            }
        }

        // Over the pictures only, not over the scroll bar's strip.
        DetailTopBar {
            id: topBar
            x: scrollerBar.contentStart
            width: parent.width - scrollerBar.room
            scrollY: scroller.contentY
            picturesHeight: pictures.height
            onBack: screenState.back()
            onShare: screenState.share()

            DiscButton {
                objectName: "heartButton"
                glyph: screenState.saved ? "favorite" : "favorite_border"
                glyphColor: screenState.saved ? AppContext.theme.heartSaved : AppContext.theme.onDark
                overPictures: topBar.overPictures
                onClicked: screenState.toggleSaved()
            }
        }
        ListingActionBar {
            id: actionBar
            screenState: screenState
        }
    }
    }
}
