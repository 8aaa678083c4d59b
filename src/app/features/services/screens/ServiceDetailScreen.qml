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

    // Loading: grey blocks where the gallery and the cards will be, and a way back.
    Item {
        objectName: "serviceSkeleton"
        anchors.fill: parent
        visible: screenState.phase === "loading"

        Shimmer {
            width: parent.width
            height: 260
            radius: 0
        }
        Column {
            x: 16
            y: 276
            width: parent.width - 32
            spacing: 12

            Shimmer { width: parent.width; height: 60; radius: 12 }
            Shimmer { width: parent.width; height: 80; radius: 12 }
        }
        DiscButton {
            objectName: "skeletonBackButton"
            readonly property bool backControl: true
            anchors.left: parent.left
            anchors.leftMargin: 12
            y: 12
            glyph: "arrow_back"
            onClicked: screenState.back()
        }
    }

    // Failed or not found: a plain bar and the reason.
    Item {
        anchors.fill: parent
        visible: screenState.phase === "error" || screenState.phase === "notFound"

        KavriAppBar {
            width: parent.width
            showBack: true
        }
        KavriText {
            objectName: "serviceMessage"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screenState.phase === "error" ? screenState.errorText : "Service not found."
        }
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

                Gallery {
                    id: pictures
                    width: parent.width
                    images: body.service.images
                }

                StartColumn {
                    x: 16
                    width: parent.width - 32
                    spacing: 16

                    ProviderCard {
                        screen: screenState
                        service: body.service
                    }
                    SectionCard {
                        spacing: 8
                        objectName: "titleCard"

                        KavriText {
                            objectName: "serviceTitle"
                            width: parent.width
                            userText: body.service.title
                            font.pixelSize: 20
                            font.bold: true
                            wrapMode: Text.Wrap
                        }
                        Item {
                            width: parent.width
                            height: Math.max(ratingRow.implicitHeight, priceText.implicitHeight)

                            Row {
                                id: ratingRow
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6

                                StarRating {
                                    anchors.verticalCenter: parent.verticalCenter
                                    rating: body.service.rating
                                    size: 14
                                }
                                KavriText {
                                    objectName: "ratingLine"
                                    text: screenState.ratingLine
                                    color: AppContext.theme.mutedText
                                    font.pixelSize: 13
                                }
                            }
                            KavriText {
                                id: priceText
                                objectName: "startingPrice"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: body.service.formattedPrice
                                color: AppContext.theme.primary
                                font.pixelSize: 15
                                font.bold: true
                            }
                        }
                        Row {
                            id: areaRow
                            width: parent.width
                            visible: body.service.serviceArea !== undefined
                            spacing: 4

                            Icon { id: areaIcon; name: "location_on"; size: 14; color: AppContext.theme.mutedText }
                            KavriText {
                                objectName: "serviceArea"
                                width: Math.min(implicitWidth, areaRow.width - areaIcon.width - areaRow.spacing)
                                elide: Text.ElideRight
                                userText: body.service.serviceArea ?? ""
                                color: AppContext.theme.mutedText
                                font.pixelSize: 13
                            }
                        }
                    }
                    OwnerEditBanner {
                        width: parent.width
                        visible: screenState.viewer === "owner"
                        message: "This is your service."
                        onEdit: screenState.edit(root)
                    }
                    SectionCard {
                        spacing: 8
                        objectName: "aboutCard"
                        visible: screenState.descriptionText !== ""

                        KavriText {
                            objectName: "aboutHeading"
                            text: "About this service"
                            font.pixelSize: 16
                            font.bold: true
                        }
                        KavriText {
                            objectName: "aboutText"
                            width: parent.width
                            userText: screenState.descriptionText
                            color: AppContext.theme.bodyText
                            wrapMode: Text.Wrap
                        }
                    }
                    KavriText {
                        objectName: "packagesHeading"
                        visible: screenState.packageRows.length > 0
                        text: "Service Packages"
                        font.pixelSize: 16
                        font.bold: true
                    }
                }
                ListView {
                    id: packages
                    objectName: "packageRow"
                    width: parent.width
                    height: 160
                    visible: screenState.packageRows.length > 0
                    orientation: ListView.Horizontal
                    spacing: 12
                    leftMargin: 16
                    rightMargin: 16
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: screenState.packageRows

                    delegate: PackageCard {
                        screen: screenState
                    }
                }
                ReviewsSection {
                    x: 16
                    width: parent.width - 32
                    screen: screenState
                    page: root
                }
                // Room under the last review, so the bottom bar never hides it.
                Item { width: 1; height: 120 }
            }
        }

        // The see-through bar over the gallery: back and share.
        Item {
            id: topBar

            readonly property bool overPictures: scroller.contentY + backButton.y + backButton.height <= pictures.height

            width: parent.width
            height: 64

            DiscButton {
                id: backButton
                objectName: "backButton"
                readonly property bool backControl: true
                anchors.left: parent.left
                anchors.leftMargin: 12
                y: 12
                glyph: "arrow_back"
                overPictures: topBar.overPictures
                onClicked: screenState.back()
            }
            DiscButton {
                objectName: "shareButton"
                anchors.right: parent.right
                anchors.rightMargin: 12
                y: 12
                glyph: "share"
                overPictures: topBar.overPictures
                onClicked: screenState.share()
            }
        }

        Rectangle {
            objectName: "actionBar"
            BottomActionBar.marked: true
            anchors.bottom: parent.bottom
            width: parent.width
            height: 76
            visible: screenState.actionBarShown
            color: AppContext.theme.card

            Row {
                anchors.top: parent.top
                anchors.topMargin: 12
                x: 16
                width: parent.width - 32
                spacing: 12

                ChatOutlinedButton {
                    objectName: "messageButton"
                    width: (parent.width - 12) / 3
                    text: "Message"
                    onClicked: screenState.openChat()
                }
                PrimaryButton {
                    id: bookButton
                    objectName: "bookButton"
                    width: (parent.width - 12) * 2 / 3
                    text: "Book Now"
                    onClicked: screenState.openBooking(root)

                    TextMetrics {
                        id: bookLabel
                        font: bookButton.font
                        text: bookButton.text
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        x: (bookButton.width - bookLabel.width) / 2 - 26
                        name: "calendar_today"
                        size: 18
                        color: AppContext.theme.buttonText
                    }
                }
            }
        }
    }
    }

    // The portfolio: one picture a page, swiped sideways; a grey block with a work icon without any.
    component Gallery: Item {
        id: gallery

        property var images: []

        height: 260

        Rectangle {
            objectName: "galleryEmpty"
            anchors.fill: parent
            visible: gallery.images.length === 0
            color: AppContext.theme.shimmerBase

            Icon {
                anchors.centerIn: parent
                name: "work"
                size: 64
                color: AppContext.theme.mutedText
            }
        }
        ListView {
            id: pager
            objectName: "gallery"
            anchors.fill: parent
            visible: gallery.images.length > 0
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: gallery.images
            activeFocusOnTab: gallery.images.length > 1
            keyNavigationEnabled: true
            highlightMoveDuration: 200

            delegate: NetworkImage {
                required property string modelData
                objectName: "galleryImage"
                width: pager.width
                height: pager.height
                source: modelData
            }
        }
        FocusRing {
            shown: pager.activeFocus && gallery.images.length > 1
            inset: 3
            radius: 4
        }
    }

    // The provider: avatar, name with the verified mark, years of experience.
    component ProviderCard: Rectangle {
        id: provider

        required property ServiceDetailScreenState screen
        property var service

        width: parent?.width ?? 0
        height: providerRow.implicitHeight + 32
        radius: 16
        color: AppContext.theme.card

        Row {
            id: providerRow
            objectName: "providerCard"
            x: 16
            y: 16
            width: provider.width - 32
            spacing: 12

            Rectangle {
                width: 56
                height: 56
                radius: 28
                color: AppContext.theme.avatarTint

                KavriText {
                    objectName: "providerLetter"
                    anchors.centerIn: parent
                    visible: provider.service.providerPhoto === undefined
                    text: provider.screen.providerLetter
                    color: AppContext.theme.primary
                    font.pixelSize: 22
                    font.bold: true
                }
                NetworkImage {
                    anchors.fill: parent
                    visible: provider.service.providerPhoto !== undefined
                    avatar: true
                    radius: 28
                    source: provider.service.providerPhoto ?? ""
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 68
                spacing: 4

                Row {
                    width: parent.width
                    spacing: 4

                    KavriText {
                        objectName: "providerName"
                        width: Math.min(implicitWidth, parent.width - 20)
                        userText: provider.screen.providerName
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Icon {
                        objectName: "providerVerified"
                        visible: provider.service.providerVerificationLevel > 0
                        name: "verified"
                        size: 16
                        color: AppContext.theme.primary
                    }
                }
                KavriText {
                    objectName: "providerExperience"
                    visible: provider.screen.experienceText !== ""
                    text: provider.screen.experienceText
                    color: AppContext.theme.mutedText
                    font.pixelSize: 13
                }
            }
        }
    }

    // One package: name, price, delivery time and description; the chosen one is filled.
    component PackageCard: AbstractButton {
        id: packageCard

        required property ServiceDetailScreenState screen
        required property var modelData
        readonly property bool chosen: packageCard.modelData.id === packageCard.screen.selectedPackageId
        readonly property color ink: packageCard.chosen ? AppContext.theme.onPrimary : AppContext.theme.text

        objectName: "packageCard_" + packageCard.modelData.id
        width: 180
        height: 160
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: packageCard.clicked()
        Keys.onEnterPressed: packageCard.clicked()
        onClicked: packageCard.screen.selectPackage(packageCard.modelData.id)
        background: Rectangle {
            radius: 16
            color: packageCard.chosen ? AppContext.theme.primary : AppContext.theme.card

            // A soft accent glow under the chosen card.
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: -4
                radius: 16
                color: AppContext.theme.primary
                opacity: packageCard.chosen ? 0.25 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
            border.width: packageCard.chosen ? 0 : 1
            border.color: AppContext.theme.outlinedBorder
            Behavior on color { ColorAnimation { duration: 200 } }

            FocusRing {
                shown: packageCard.visualFocus
                radius: 18
            }
        }
        contentItem: Column {
            padding: 14
            spacing: 4

            KavriText {
                width: 152
                userText: packageCard.modelData.name
                color: packageCard.ink
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
            KavriText {
                objectName: "packagePrice"
                width: 152
                text: packageCard.modelData.price
                color: packageCard.ink
                font.pixelSize: 18
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
            KavriText {
                visible: packageCard.modelData.deliveryTime !== ""
                width: 152
                text: packageCard.modelData.deliveryTime
                color: packageCard.ink
                font.pixelSize: 11
                elide: Text.ElideRight
            }
            KavriText {
                visible: packageCard.modelData.description !== ""
                width: 152
                userText: packageCard.modelData.description
                color: packageCard.ink
                opacity: 0.85
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    // "Reviews", "Write a review" for signed-in visitors, and the five newest reviews.
    component ReviewsSection: Column {
        id: reviews
        objectName: "reviewsSection"

        required property ServiceDetailScreenState screen
        required property Item page

        spacing: 10

        Item {
            width: parent.width
            height: Math.max(reviewsHeading.implicitHeight, writeButton.implicitHeight)

            KavriText {
                id: reviewsHeading
                anchors.verticalCenter: parent.verticalCenter
                text: "Reviews"
                font.pixelSize: 16
                font.bold: true
            }
            Row {
                id: writeButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: reviews.screen.canWriteReview
                spacing: 4

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "rate_review"
                    size: 16
                    color: AppContext.theme.primary
                }
                LinkText {
                    objectName: "writeReviewButton"
                    text: "Write a review"
                    onClicked: reviews.screen.writeReview(reviews.page)
                }
            }
        }
        Spinner {
            objectName: "reviewsSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: reviews.screen.reviewsState === "loading"
        }
        KavriText {
            objectName: "noReviews"
            width: parent.width
            visible: reviews.screen.reviewsState === "empty"
            horizontalAlignment: Text.AlignHCenter
            text: "No reviews yet."
            color: AppContext.theme.mutedText
        }
        Repeater {
            model: reviews.screen.reviewRows

            Rectangle {
                id: review
                required property var modelData
                objectName: "reviewTile"
                width: parent?.width ?? 0
                height: reviewBody.implicitHeight + 24
                radius: 14
                color: AppContext.theme.card

                Column {
                    id: reviewBody
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6

                    Row {
                        width: parent.width
                        spacing: 10

                        Rectangle {
                            width: 32
                            height: 32
                            radius: 16
                            color: AppContext.theme.avatarTint

                            KavriText {
                                objectName: "reviewerLetter"
                                anchors.centerIn: parent
                                visible: review.modelData.photo === ""
                                text: review.modelData.letter
                                color: AppContext.theme.primary
                                font.bold: true
                            }
                            NetworkImage {
                                anchors.fill: parent
                                visible: review.modelData.photo !== ""
                                avatar: true
                                radius: 16
                                source: review.modelData.photo
                            }
                        }
                        Column {
                            width: parent.width - 42 - reviewStars.width - 10
                            KavriText {
                                objectName: "reviewerName"
                                width: parent.width
                                userText: review.modelData.name
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            KavriText {
                                width: parent.width
                                text: review.modelData.age
                                color: AppContext.theme.mutedText
                                font.pixelSize: 11
                            }
                        }
                        StarRating {
                            id: reviewStars
                            rating: review.modelData.rating
                            size: 12
                        }
                    }
                    KavriText {
                        objectName: "reviewComment"
                        width: parent.width
                        visible: review.modelData.comment !== ""
                        userText: review.modelData.comment
                        color: AppContext.theme.bodyText
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
