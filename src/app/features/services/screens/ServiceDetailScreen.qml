pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// One service in full: portfolio, provider, title with rating and price, the owner's banner, the
// description, the packages to choose from and the newest reviews, under a see-through top bar and
// above the message and booking bar.
Page {
    id: root
    objectName: "serviceDetailScreen"

    required property string itemId

    ServiceDetailScreenState {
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

    ServiceSkeleton {
        screenState: screenState
    }
    DetailFailure {
        phase: screenState.phase
        errorText: screenState.errorText
        notFoundText: "Service not found."
        messageName: "serviceMessage"
    }

    // The loaded service, made once it is there and kept through reloads.
    Repeater {
        model: screenState.phase === "loaded" ? 1 : 0

    Item {
        id: body

        readonly property var service: screenState.service

        width: root.availableWidth
        height: root.availableHeight

        Flickable {
            id: scroller
            objectName: "serviceScroller"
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

                ServiceGallery {
                    id: pictures
                    width: parent.width
                    images: body.service.images
                }

                StartColumn {
                    x: 16
                    width: parent.width - 32
                    spacing: 16

                    ServiceProviderCard {
                        screen: screenState
                        service: body.service
                    }
                    ServiceTitleCard {
                        screenState: screenState
                        service: body.service
                    }
                    OwnerEditBanner {
                        width: parent.width
                        visible: screenState.viewer === "owner"
                        message: "This is your service."
                        onEdit: screenState.edit(root)
                    }
                    ServiceAboutCard {
                        screenState: screenState
                    }
                    KavriText {
                        objectName: "packagesHeading"
                        visible: screenState.packageRows.length > 0
                        text: "Service Packages"
                        font.pixelSize: 16
                        font.bold: true
                    }
                }
                ServicePackages {
                    screenState: screenState
                }
                ServiceReviewsSection {
                    x: 16
                    width: parent.width - 32
                    screen: screenState
                    page: root
                }
                // Room under the last review, so the bottom bar never hides it.
                Item { width: 1; height: 120 }
            }
        }

        DetailTopBar {
            width: parent.width
            scrollY: scroller.contentY
            picturesHeight: pictures.height
            onBack: screenState.back()
            onShare: screenState.share()
        }
        ServiceActionBar {
            screenState: screenState
            page: root
        }
    }
    }
}
