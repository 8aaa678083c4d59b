pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// One property listing: the pictures with their counter, price and type, the figures, the broker,
// the description and details, the reviews of the broker on this listing, and the bar to contact
// the broker (the broker sees an edit banner instead).
Page {
    id: root
    objectName: "propertyDetailScreen"

    required property string itemId

    PropertyDetailScreenState {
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

    PropertySkeleton {
        screenState: screenState
    }
    DetailFailure {
        phase: screenState.phase
        errorText: screenState.errorText
        notFoundText: "Property not found."
        messageName: "propertyMessage"
    }

    // The loaded page, made once it is there.
    Repeater {
        model: screenState.phase === "loaded" ? 1 : 0

    Item {
        id: body

        readonly property var listing: screenState.listing

        width: root.availableWidth
        height: root.availableHeight

        Flickable {
            id: scroller
            objectName: "propertyScroller"
            anchors.fill: parent
            anchors.bottomMargin: actionBar.visible ? actionBar.height : 0
            contentWidth: width
            contentHeight: content.height
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: content
                width: scroller.width
                spacing: 16

                PropertyGallery {
                    id: pictures
                    screen: screenState
                    width: content.width
                    images: screenState.images
                    sponsored: body.listing.isSponsored
                    counter: screenState.counterText
                }
                PropertyHeadline {
                    screenState: screenState
                    listing: body.listing
                }
                PropertyStats {
                    screenState: screenState
                }
                PropertyBrokerCard {
                    screenState: screenState
                    listing: body.listing
                }
                PropertyDescriptionCard {
                    screenState: screenState
                }
                PropertyDetailsCard {
                    screenState: screenState
                }
                OwnerEditBanner {
                    x: 16
                    width: content.width - 32
                    visible: screenState.isOwner
                    message: "This is your property listing."
                    onEdit: screenState.edit(root)
                }
                PropertyReviewsSection {
                    screenState: screenState
                    page: root
                }

                Item {
                    width: 1
                    height: 120 - content.spacing
                }
            }
        }

        DetailTopBar {
            width: parent.width
            scrollY: scroller.contentY
            picturesHeight: pictures.height
            onBack: screenState.back()
            onShare: screenState.share()
        }
        PropertyActionBar {
            id: actionBar
            screenState: screenState
        }
    }
    }
}
