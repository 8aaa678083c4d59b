pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// One business page: a header of its cover that collapses into a bar, the summary with the extras
// card, the call, message and website buttons, the contacts and the newest reviews.
Page {
    id: root
    objectName: "businessDetailScreen"

    required property string itemId

    BusinessDetailScreenState {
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

    BusinessSkeleton {
        screenState: screenState
    }
    DetailFailure {
        phase: screenState.phase
        errorText: screenState.errorText
        notFoundText: "Business not found."
        messageName: "businessMessage"
    }

    // The loaded page, made once it is there.
    Repeater {
        model: screenState.phase === "loaded" ? 1 : 0

    Item {
        id: body

        readonly property var business: screenState.business
        readonly property bool hasCover: body.business.coverImageUrl !== undefined && body.business.coverImageUrl !== ""
        readonly property bool hasLogo: body.business.logoUrl !== undefined && body.business.logoUrl !== ""

        width: root.availableWidth
        height: root.availableHeight

        Flickable {
            id: scroller
            objectName: "businessScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: content.height
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: content
                width: scroller.width
                spacing: 16

                // Room for the header, which lies over the list.
                Item {
                    width: 1
                    height: 220 - content.spacing + 16
                }
                BusinessSummaryCard {
                    screenState: screenState
                    business: body.business
                    hasLogo: body.hasLogo
                }
                BusinessActions {
                    screenState: screenState
                }
                BusinessContactCard {
                    screenState: screenState
                }
                BusinessReviewsSection {
                    screenState: screenState
                }

                Item {
                    width: 1
                    height: 80 - content.spacing
                }
            }
        }

        BusinessHeader {
            screenState: screenState
            page: root
            business: body.business
            hasCover: body.hasCover
            scrollY: scroller.contentY
        }
    }
    }
}
