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

    // A small label in its colour on a pale tint of it.
    component Chip: Item {
        id: chip

        property string label
        property string icon
        property color tone
        // The fill behind the label: a pale tint of the tone unless set.
        property color fill: chip.tone
        property real fillOpacity: 0.12
        property bool bordered: false
        // The seller writes some labels (the condition): a long one elides here.
        property real maximumLabelWidth: 100000

        width: chipRow.implicitWidth + 16
        height: chipRow.implicitHeight + 8

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: chip.fill
            opacity: chip.fillOpacity
        }
        Rectangle {
            anchors.fill: parent
            visible: chip.bordered
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: chip.tone
        }
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4

            Icon {
                visible: chip.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: chip.icon
                size: 14
                color: chip.tone
            }
            KavriText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, chip.maximumLabelWidth)
                userText: chip.label
                elide: Text.ElideRight
                color: chip.tone
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    // Loading: grey blocks where the gallery, price, title and facts will be, and a way back.
    Item {
        objectName: "listingSkeleton"
        anchors.fill: parent
        visible: screenState.phase === "loading"

        Shimmer {
            width: parent.width
            height: 320
            radius: 0
        }
        StartColumn {
            x: 16
            y: 336
            spacing: 12

            Shimmer { width: 140; height: 28 }
            Shimmer { width: root.width - 32; height: 20 }
            Shimmer { width: 200; height: 14 }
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
            id: plainBar
            width: parent.width
            showBack: true
        }
        KavriText {
            objectName: "listingMessage"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screenState.phase === "error" ? screenState.errorText : "Listing not found."
        }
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

                Gallery {
                    id: pictures
                    screen: screenState
                    width: parent.width
                    images: screenState.images
                    badge: screenState.badgeText
                    sponsored: body.product.isSponsored
                }

                StartColumn {
                    objectName: "headline"
                    x: 16
                    width: parent.width - 32
                    spacing: 8

                    Row {
                        width: parent.width
                        spacing: 8

                        KavriText {
                            objectName: "listingPrice"
                            width: parent.width - (conditionChip.visible ? conditionChip.width + 8 : 0)
                            anchors.verticalCenter: parent.verticalCenter
                            text: body.product.formattedPrice
                            color: AppContext.theme.primary
                            font.pixelSize: 26
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Chip {
                            id: conditionChip
                            objectName: "conditionChip"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: body.product.condition !== undefined
                            label: body.product.condition ?? ""
                            maximumLabelWidth: parent.width / 2
                            tone: screenState.conditionColor
                            bordered: true
                        }
                    }
                    Chip {
                        objectName: "stockPill"
                        visible: body.product.stockQuantity !== undefined
                        readonly property bool out: (body.product.stockQuantity ?? 0) < 1
                        label: body.product.stockLabel
                        icon: out ? "remove_shopping_cart" : "inventory_2"
                        tone: out ? AppContext.theme.error : AppContext.theme.success
                    }
                    KavriText {
                        objectName: "listingTitle"
                        width: parent.width
                        userText: body.product.title
                        font.pixelSize: 20
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Row {
                        id: factsRow
                        objectName: "factsRow"
                        width: parent.width
                        spacing: 4

                        // The spacer's width comes from its neighbours, not from its own x: in a
                        // mirrored row x depends on the width, which would never settle.
                        Row {
                            id: factsStart
                            spacing: 4

                            Icon { id: locationIcon; name: "location_on"; size: 14; color: AppContext.theme.mutedText }
                            // Takes what the other facts leave (at least the gap before the views) and
                            // elides the rest.
                            KavriText {
                                objectName: "factsLocation"
                                width: Math.max(0, Math.min(implicitWidth, factsRow.width - locationIcon.width - ageIcon.width
                                                                       - factsAge.width - viewsRow.width - 8 - 8
                                                                       - 4 * factsStart.spacing - 2 * factsRow.spacing))
                                userText: body.product.location ?? ""
                                color: AppContext.theme.mutedText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                            Item { width: 8; height: 1 }
                            Icon { id: ageIcon; name: "schedule"; size: 14; color: AppContext.theme.mutedText }
                            KavriText {
                                id: factsAge
                                objectName: "factsAge"
                                text: screenState.ageText
                                color: AppContext.theme.mutedText
                                font.pixelSize: 12
                            }
                        }
                        Item {
                            width: Math.max(8, parent.width - factsStart.width - viewsRow.width - 8)
                            height: 1
                        }
                        Row {
                            id: viewsRow
                            spacing: 4
                            Icon { name: "visibility"; size: 14; color: AppContext.theme.mutedText }
                            KavriText {
                                objectName: "factsViews"
                                text: screenState.viewsText
                                color: AppContext.theme.mutedText
                                font.pixelSize: 12
                            }
                        }
                    }
                }

                Column {
                    x: 16
                    width: parent.width - 32
                    spacing: 16

                    SellerCard {
                        screen: screenState
                        width: parent.width
                        product: body.product
                    }
                    SectionCard {
                        objectName: "descriptionCard"
                        heading: "Description"

                        KavriText {
                            objectName: "descriptionText"
                            width: parent.width
                            userText: screenState.descriptionText
                            color: AppContext.theme.bodyText
                            wrapMode: Text.Wrap
                            maximumLineCount: screenState.descExpanded ? 100000 : 3
                            elide: Text.ElideRight
                            Behavior on height {
                                NumberAnimation { duration: 250 }
                            }
                        }
                        LinkText {
                            objectName: "descriptionToggle"
                            text: screenState.descToggleText
                            onClicked: screenState.toggleDescription()
                        }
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
                    // Buying and reporting: for everyone but the seller.
                    Column {
                        objectName: "buyerActions"
                        width: parent.width
                        spacing: 8
                        visible: screenState.reportShown

                        CodOrderButton {
                            width: parent.width
                            visible: screenState.ordersShown
                            productId: body.product.id
                            sellerId: body.product.sellerId
                            price: body.product.price
                            currency: body.product.currency
                            title: body.product.title
                            page: root
                            onCurrentPriceRead: (price, currency) => screenState.showCurrentPrice(price, currency)
                        }
                        ReportBlockRow {
                            width: parent.width
                            targetType: "product"
                            targetId: body.product.id
                            blockedId: body.product.sellerId
                            page: root
                        }
                    }
                    SectionCard {
                        objectName: "detailsCard"
                        heading: "Details"

                        Repeater {
                            model: screenState.detailRows

                            Column {
                                id: detailRow
                                required property var modelData
                                required property int index
                                width: parent?.width ?? 0
                                spacing: 8

                                Rectangle {
                                    visible: detailRow.index > 0
                                    width: parent.width
                                    height: 1
                                    color: AppContext.theme.divider
                                }
                                // The value keeps to the room the label leaves and wraps there, so a
                                // long one (a location) stays inside the card.
                                Item {
                                    width: parent.width
                                    height: Math.max(detailLabel.height, detailValue.height)

                                    KavriText {
                                        id: detailLabel
                                        objectName: "detailLabel_" + detailRow.modelData.label
                                        anchors.left: parent.left
                                        width: Math.min(implicitWidth, parent.width / 2)
                                        text: detailRow.modelData.label
                                        color: AppContext.theme.mutedText
                                        font.pixelSize: 13
                                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                    }
                                    KavriText {
                                        id: detailValue
                                        objectName: "detail_" + detailRow.modelData.label
                                        anchors.right: parent.right
                                        width: parent.width - detailLabel.width - 16
                                        horizontalAlignment: Text.AlignRight
                                        userText: detailRow.modelData.value
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                    }
                                }
                            }
                        }
                    }
                    OwnerEditCard {
                        width: parent.width
                        product: body.product
                        page: root
                    }
                    ReviewsSection {
                        screen: screenState
                        page: root
                        width: parent.width
                    }
                }

                SectionHeader {
                    x: 16
                    width: parent.width - 32
                    title: "Similar Listings"
                }
                Item {
                    objectName: "similarArea"
                    width: parent.width
                    height: screenState.similarState === "shown" ? 248 : screenState.similarState === "loading" ? 220 : 0

                    ProductRow {
                        objectName: "similarRow"
                        anchors.fill: parent
                        visible: screenState.similarState === "shown"
                        model: screenState.similar
                    }
                }
            }
        }

        // The see-through bar over the gallery: back, share and the heart.
        Item {
            id: topBar

            readonly property bool overPictures: scroller.contentY + backButton.y + backButton.height <= pictures.height

            // Over the pictures only, not over the scroll bar's strip.
            x: scrollerBar.contentStart
            width: parent.width - scrollerBar.room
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
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                y: 12
                spacing: 8

                DiscButton {
                    objectName: "shareButton"
                    glyph: "share"
                    overPictures: topBar.overPictures
                    onClicked: screenState.share()
                }
                DiscButton {
                    objectName: "heartButton"
                    glyph: screenState.saved ? "favorite" : "favorite_border"
                    glyphColor: screenState.saved ? AppContext.theme.heartSaved : AppContext.theme.onDark
                    overPictures: topBar.overPictures
                    onClicked: screenState.toggleSaved()
                }
            }
        }

        Rectangle {
            id: actionBar
            objectName: "actionBar"
            BottomActionBar.marked: true
            anchors.bottom: parent.bottom
            width: parent.width
            height: 72
            visible: screenState.actionBarShown
            color: AppContext.theme.card

            Row {
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 12

                OutlinedButton {
                    objectName: "whatsAppShareButton"
                    width: (parent.width - 12) / 3
                    text: "Share"
                    labelColor: AppContext.theme.success
                    borderColor: AppContext.theme.success
                    iconName: "share"
                    onClicked: screenState.shareWhatsApp()
                }
                PrimaryButton {
                    objectName: "messageSellerButton"
                    width: (parent.width - 12) * 2 / 3
                    text: "Message Seller"
                    iconName: "chat_bubble"
                    onClicked: screenState.openChat()
                }
            }
        }
    }
    }

    // The pictures, swiped sideways, with the badge and the dots.
    component Gallery: Item {
        id: gallery

        required property ListingDetailScreenState screen
        property var images: []
        property string badge
        property bool sponsored

        height: 320

        ListView {
            id: pager
            objectName: "gallery"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: gallery.images
            currentIndex: gallery.screen.currentImage
            onCurrentIndexChanged: gallery.screen.currentImage = pager.currentIndex
            // Dragged with the mouse, or Tab to it and Left / Right.
            activeFocusOnTab: gallery.images.length > 1
            keyNavigationEnabled: true
            highlightMoveDuration: 200
            // The view's own highlight takes a new picture size at once: growing at its usual pace,
            // its start moves in a mirrored view and the pictures would slide after it.
            highlightResizeVelocity: -1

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
        Chip {
            objectName: "galleryBadge"
            anchors.left: parent.left
            anchors.leftMargin: 16
            y: 64
            visible: gallery.badge !== ""
            label: gallery.badge
            tone: AppContext.theme.onDark
            fill: gallery.sponsored ? AppContext.theme.primary : AppContext.theme.success
            fillOpacity: 1
        }
        Row {
            objectName: "galleryDots"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            spacing: 6
            visible: gallery.images.length > 1

            Repeater {
                model: gallery.images.length

                Rectangle {
                    id: dot
                    required property int index
                    readonly property bool current: index === gallery.screen.currentImage
                    objectName: "galleryDot" + index
                    width: current ? 20 : 8
                    height: 8
                    radius: 4
                    color: AppContext.theme.onDark
                    opacity: current ? 1 : 0.5
                    Behavior on width { NumberAnimation { duration: 200 } }

                    // A click on a dot shows its picture.
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -6
                        cursorShape: Qt.PointingHandCursor
                        onClicked: gallery.screen.currentImage = dot.index
                    }
                }
            }
        }
    }

    // The seller: avatar, name with the verified mark, trust badge, rating and "View Shop".
    component SellerCard: Rectangle {
        id: seller

        required property ListingDetailScreenState screen
        property var product

        height: sellerRow.implicitHeight
        radius: 16
        color: AppContext.theme.card

        // A tap anywhere but "View Shop" opens the seller's page.
        AbstractButton {
            id: sellerTap
            objectName: "sellerCardButton"
            anchors.fill: parent
            focusPolicy: Qt.StrongFocus
            Accessible.name: seller.screen.sellerName
            Keys.onReturnPressed: sellerTap.clicked()
            Keys.onEnterPressed: sellerTap.clicked()
            onClicked: seller.screen.openSeller()
            background: FocusRing {
                shown: sellerTap.visualFocus
                radius: 18
            }
        }
        Row {
            id: sellerRow
            objectName: "sellerCard"
            leftPadding: 16
            rightPadding: 16
            topPadding: 16
            bottomPadding: 16
            spacing: 12

            Rectangle {
                width: 48
                height: 48
                radius: 24
                color: AppContext.theme.avatarTint

                KavriText {
                    objectName: "sellerAvatarLetter"
                    anchors.centerIn: parent
                    visible: seller.product.sellerPhoto === undefined
                    text: seller.screen.avatarLetter
                    color: AppContext.theme.primary
                    font.pixelSize: 20
                    font.bold: true
                }
                NetworkImage {
                    anchors.fill: parent
                    visible: seller.product.sellerPhoto !== undefined
                    avatar: true
                    radius: 24
                    source: seller.product.sellerPhoto ?? ""
                }
            }
            StartColumn {
                width: seller.width - 48 - shopButton.width - 56
                spacing: 4

                Row {
                    width: parent.width
                    spacing: 4

                    KavriText {
                        objectName: "sellerName"
                        width: Math.min(implicitWidth, parent.width - 20)
                        userText: seller.screen.sellerName
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Icon {
                        objectName: "sellerVerified"
                        visible: seller.product.sellerVerificationLevel > 0
                        name: "verified"
                        size: 16
                        color: AppContext.theme.primary
                    }
                }
                Chip {
                    objectName: "trustBadge"
                    visible: seller.product.sellerTrustBadge !== undefined
                    label: seller.product.sellerTrustBadge ?? ""
                    icon: seller.screen.trustIcon
                    tone: seller.screen.trustColor
                }
                Row {
                    spacing: 6

                    StarRating {
                        anchors.verticalCenter: parent.verticalCenter
                        rating: seller.product.sellerRating
                        size: 14
                    }
                    KavriText {
                        objectName: "sellerRating"
                        text: seller.screen.ratingText
                        color: AppContext.theme.mutedText
                        font.pixelSize: 12
                    }
                }
            }
            OutlinedButton {
                id: shopButton
                objectName: "viewShopButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 112
                height: 40
                text: "View Shop"
                labelColor: shopButton.enabled ? AppContext.theme.primary : AppContext.theme.mutedText
                borderColor: shopButton.enabled ? AppContext.theme.primary : AppContext.theme.outlinedBorder
                enabled: seller.product.shopId !== undefined
                onClicked: seller.screen.openShop()
            }
        }
    }

    // The newest reviews (five shown, all counted) and "Write a review".
    component ReviewsSection: SectionCard {
        id: reviews
        objectName: "reviewsSection"

        required property ListingDetailScreenState screen
        required property Item page

        Item {
            width: parent.width
            height: Math.max(reviewsHeading.implicitHeight, writeButton.implicitHeight)

            KavriText {
                id: reviewsHeading
                objectName: "reviewsHeading"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: reviews.screen.reviewsHeading
                font.pixelSize: 16
                font.bold: true
            }
            LinkText {
                id: writeButton
                objectName: "writeReviewButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: reviews.screen.canWriteReview
                text: "Write a review"
                onClicked: reviews.screen.writeReview(reviews.page)
            }
        }
        KavriText {
            objectName: "noReviews"
            width: parent.width
            visible: reviews.screen.reviewRows.length === 0
            text: "No reviews yet. Be the first to review this seller."
            color: AppContext.theme.mutedText
            wrapMode: Text.Wrap
        }
        Repeater {
            model: reviews.screen.reviewRows

            Column {
                id: review
                required property var modelData
                objectName: "reviewRow"
                width: parent?.width ?? 0
                spacing: 4

                Row {
                    id: reviewHead
                    width: parent.width
                    spacing: 8

                    KavriText {
                        objectName: "reviewerName"
                        width: Math.min(implicitWidth, reviewHead.width - reviewStars.width - reviewHead.spacing)
                        userText: review.modelData.name
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    StarRating {
                        id: reviewStars
                        anchors.verticalCenter: parent.verticalCenter
                        rating: review.modelData.rating
                        color: AppContext.theme.starInput
                        size: 14
                    }
                }
                KavriText {
                    objectName: "reviewComment"
                    width: parent.width
                    visible: review.modelData.comment !== ""
                    userText: review.modelData.comment
                    color: AppContext.theme.mutedText
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
