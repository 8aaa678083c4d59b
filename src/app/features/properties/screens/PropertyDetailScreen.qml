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

    // Loading: the picture's block and three bars, with a way back.
    Item {
        objectName: "propertySkeleton"
        anchors.fill: parent
        visible: screenState.phase === "loading"

        Shimmer {
            width: parent.width
            height: 300
            radius: 0
        }
        StartColumn {
            x: 16
            y: 316
            width: parent.width - 32
            spacing: 12

            Shimmer {
                width: 200
                height: 32
            }
            Shimmer {
                width: parent.width
                height: 20
            }
            Shimmer {
                width: 150
                height: 20
            }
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
            objectName: "propertyMessage"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screenState.phase === "error" ? screenState.errorText : "Property not found."
        }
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

                Gallery {
                    id: pictures
                    screen: screenState
                    width: content.width
                    images: screenState.images
                    sponsored: body.listing.isSponsored
                    counter: screenState.counterText
                }

                // Price with the type, the title and the place.
                StartColumn {
                    x: 16
                    width: content.width - 32
                    spacing: 6

                    Row {
                        spacing: 10

                        KavriText {
                            objectName: "propertyPrice"
                            anchors.verticalCenter: parent.verticalCenter
                            text: body.listing.formattedPrice
                            color: AppContext.theme.primary
                            font.pixelSize: 26
                            font.weight: Font.ExtraBold
                        }
                        Rectangle {
                            objectName: "propertyTypeChip"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: screenState.typeChip !== ""
                            width: typeChipText.implicitWidth + 16
                            height: typeChipText.implicitHeight + 8
                            radius: 8
                            color: "transparent"
                            border.width: 1
                            border.color: Qt.alpha(AppContext.theme.primary, 0.3)

                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: AppContext.theme.primary
                                opacity: 0.1
                            }
                            KavriText {
                                id: typeChipText
                                objectName: "propertyTypeChipText"
                                anchors.centerIn: parent
                                text: screenState.typeChip
                                color: AppContext.theme.primary
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                    KavriText {
                        objectName: "propertyTitle"
                        width: parent.width
                        userText: body.listing.title
                        font.pixelSize: 18
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Row {
                        width: parent.width
                        visible: body.listing.location !== ""
                        spacing: 4

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "location_on"
                            size: 16
                            color: AppContext.theme.mutedText
                        }
                        KavriText {
                            objectName: "propertyLocation"
                            width: parent.width - 20
                            userText: body.listing.location
                            color: AppContext.theme.mutedText
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                    }
                }

                // The figures present, spread evenly.
                SectionCard {
                    objectName: "statsRow"
                    x: 16
                    width: content.width - 32
                    visible: screenState.stats.length > 0

                    Row {
                        id: statsRow
                        width: parent.width

                        Repeater {
                            model: screenState.stats

                            Column {
                                id: stat
                                required property var modelData
                                width: statsRow.width / Math.max(1, screenState.stats.length)
                                spacing: 4

                                Icon {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    name: stat.modelData.icon
                                    size: 22
                                    color: AppContext.theme.primary
                                }
                                KavriText {
                                    objectName: "statText"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: stat.modelData.text
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                }

                // The broker.
                SectionCard {
                    objectName: "brokerCard"
                    x: 16
                    width: content.width - 32

                    Item {
                        width: parent.width
                        height: 52

                        Rectangle {
                            id: avatar
                            objectName: "brokerAvatar"
                            anchors.left: parent.left
                            width: 52
                            height: 52
                            radius: 26
                            color: AppContext.theme.accentTint

                            KavriText {
                                objectName: "brokerLetter"
                                anchors.centerIn: parent
                                visible: body.listing.brokerPhoto === undefined
                                text: screenState.brokerLetter
                                color: AppContext.theme.primary
                                font.pixelSize: 20
                                font.bold: true
                            }
                            NetworkImage {
                                anchors.fill: parent
                                visible: body.listing.brokerPhoto !== undefined
                                avatar: true
                                radius: 26
                                source: body.listing.brokerPhoto ?? ""
                            }
                        }
                        StartColumn {
                            anchors.left: avatar.right
                            anchors.leftMargin: 12
                            anchors.right: brokerStars.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2

                            Row {
                                width: parent.width
                                spacing: 4

                                KavriText {
                                    objectName: "brokerName"
                                    width: Math.min(implicitWidth, parent.width - (brokerVerified.visible ? 20 : 0))
                                    userText: screenState.brokerName
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                                Icon {
                                    id: brokerVerified
                                    objectName: "brokerVerified"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: screenState.brokerVerified
                                    name: "verified"
                                    size: 16
                                    color: AppContext.theme.primary
                                }
                            }
                            KavriText {
                                text: "Property Broker"
                                color: AppContext.theme.mutedText
                                font.pixelSize: 12
                            }
                        }
                        StarRating {
                            id: brokerStars
                            objectName: "brokerStars"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            rating: screenState.brokerStars
                            color: AppContext.theme.starDisplay
                            size: 13
                        }
                    }
                }

                // The description, three lines until expanded.
                SectionCard {
                    objectName: "descCard"
                    x: 16
                    width: content.width - 32
                    visible: screenState.description !== ""

                    KavriText {
                        text: "Description"
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Item {
                        width: parent.width
                        height: screenState.descExpanded ? fullText.implicitHeight : shortText.implicitHeight

                        KavriText {
                            id: shortText
                            objectName: "descShort"
                            width: parent.width
                            opacity: screenState.descExpanded ? 0 : 1
                            userText: screenState.description
                            color: AppContext.theme.bodyText
                            lineHeight: 1.4
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            Behavior on opacity {
                                NumberAnimation { duration: 250 }
                            }
                        }
                        KavriText {
                            id: fullText
                            objectName: "descFull"
                            width: parent.width
                            opacity: screenState.descExpanded ? 1 : 0
                            userText: screenState.description
                            color: AppContext.theme.bodyText
                            lineHeight: 1.4
                            wrapMode: Text.Wrap
                            Behavior on opacity {
                                NumberAnimation { duration: 250 }
                            }
                        }
                    }
                    LinkText {
                        objectName: "descToggle"
                        text: screenState.descExpanded ? "Show less" : "Read more"
                        onClicked: screenState.toggleDescription()
                    }
                }

                // The details, label and value rows.
                SectionCard {
                    objectName: "detailsCard"
                    x: 16
                    width: content.width - 32

                    KavriText {
                        text: "Details"
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Repeater {
                        model: screenState.details

                        Column {
                            id: detail
                            required property var modelData
                            required property int index
                            width: parent?.width ?? 0
                            spacing: 10

                            Rectangle {
                                visible: detail.index > 0
                                width: parent.width
                                height: 1
                                color: AppContext.theme.divider
                            }
                            Item {
                                width: parent.width
                                height: detailValue.implicitHeight

                                KavriText {
                                    anchors.left: parent.left
                                    text: detail.modelData.label
                                    color: AppContext.theme.mutedText
                                    font.pixelSize: 14
                                }
                                KavriText {
                                    id: detailValue
                                    objectName: "detail_" + detail.modelData.label
                                    anchors.right: parent.right
                                    width: Math.min(implicitWidth, parent.width * 0.65)
                                    horizontalAlignment: Text.AlignRight
                                    userText: detail.modelData.value
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }

                OwnerEditBanner {
                    x: 16
                    width: content.width - 32
                    visible: screenState.isOwner
                    message: "This is your property listing."
                    onEdit: screenState.edit(root)
                }

                // The reviews of the broker on this listing.
                StartColumn {
                    objectName: "reviewsSection"
                    x: 16
                    width: content.width - 32
                    spacing: 10

                    Item {
                        width: parent.width
                        height: Math.max(reviewsTitle.implicitHeight, writeReview.implicitHeight)

                        KavriText {
                            id: reviewsTitle
                            objectName: "reviewsTitle"
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Reviews"
                            font.pixelSize: 16
                            font.bold: true
                        }
                        AbstractButton {
                            id: writeReview
                            objectName: "writeReviewButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: screenState.canWriteReview
                            padding: 6
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: "Write a review"
                            Keys.onReturnPressed: writeReview.clicked()
                            Keys.onEnterPressed: writeReview.clicked()
                            onClicked: screenState.writeReview(root)
                            background: FocusRing {
                                shown: writeReview.visualFocus
                                inset: 0
                            }
                            contentItem: Row {
                                spacing: 4

                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "rate_review"
                                    size: 16
                                    color: AppContext.theme.primary
                                }
                                KavriText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Write a review"
                                    color: AppContext.theme.primary
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                    Spinner {
                        objectName: "reviewsSpinner"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: screenState.reviewsState === "loading"
                        size: 20
                    }
                    KavriText {
                        objectName: "noReviews"
                        visible: screenState.reviewsState === "empty"
                        text: "No reviews yet."
                        color: AppContext.theme.mutedText
                    }
                    Repeater {
                        model: screenState.reviewRows

                        Rectangle {
                            id: review
                            required property var modelData
                            objectName: "reviewTile"
                            width: parent?.width ?? 0
                            height: reviewBody.implicitHeight + 24
                            radius: 14
                            color: AppContext.theme.card

                            Row {
                                id: reviewBody
                                x: 12
                                y: 12
                                width: review.width - 24
                                spacing: 10

                                Rectangle {
                                    width: 32
                                    height: 32
                                    radius: 16
                                    color: AppContext.theme.avatarTint

                                    KavriText {
                                        objectName: "reviewLetter"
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
                                    width: parent.width - 42
                                    spacing: 4

                                    Item {
                                        width: parent.width
                                        height: reviewerName.implicitHeight

                                        KavriText {
                                            id: reviewerName
                                            objectName: "reviewerName"
                                            anchors.left: parent.left
                                            width: parent.width - reviewStars.width - 8
                                            userText: review.modelData.name
                                            font.weight: Font.DemiBold
                                            elide: Text.ElideRight
                                        }
                                        StarRating {
                                            id: reviewStars
                                            objectName: "reviewStars"
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            rating: review.modelData.rating
                                            color: AppContext.theme.starDisplay
                                            size: 12
                                        }
                                    }
                                    KavriText {
                                        objectName: "reviewComment"
                                        width: parent.width
                                        visible: review.modelData.comment !== ""
                                        userText: review.modelData.comment
                                        color: AppContext.theme.bodyText
                                        lineHeight: 1.4
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }
                    }
                }

                Item {
                    width: 1
                    height: 120 - content.spacing
                }
            }
        }

        // Back and share, over the pictures.
        DiscButton {
            id: backButton
            objectName: "backButton"
            readonly property bool backControl: true
            anchors.left: parent.left
            anchors.leftMargin: 12
            y: 12
            glyph: "arrow_back"
            overPictures: scroller.contentY + backButton.y + backButton.height <= pictures.height
            onClicked: screenState.back()
        }
        DiscButton {
            objectName: "shareButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 12
            glyph: "share"
            overPictures: backButton.overPictures
            onClicked: screenState.share()
        }

        // "Contact Broker", for everyone but the broker.
        Rectangle {
            id: actionBar
            objectName: "actionBar"
            BottomActionBar.marked: true
            anchors.bottom: parent.bottom
            width: parent.width
            height: 52 + 24
            visible: !screenState.isOwner
            color: AppContext.theme.card

            Rectangle {
                anchors.bottom: parent.top
                width: parent.width
                height: 6
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.alpha(AppContext.theme.text, AppContext.dark ? 0.3 : 0.08) }
                }
            }
            PrimaryButton {
                id: contactButton
                objectName: "contactBrokerButton"
                x: 12
                y: 12
                width: parent.width - 24
                height: 52
                text: "Contact Broker"
                onClicked: screenState.contactBroker()
                contentItem: Item {
                    implicitHeight: 20

                    Row {
                        anchors.centerIn: parent
                        spacing: 8

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chat_bubble_outline"
                            size: 20
                            color: AppContext.theme.buttonText
                        }
                        Text {
                            objectName: "primaryButtonLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: contactButton.text
                            textFormat: Text.PlainText
                            color: AppContext.theme.buttonText
                            font: contactButton.font
                        }
                    }
                }
            }
        }
    }
    }

    // The pictures, swiped sideways, with the sponsored badge and the page counter.
    component Gallery: Item {
        id: gallery

        required property PropertyDetailScreenState screen
        property var images: []
        property bool sponsored
        property string counter

        height: 300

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

            delegate: Item {
                id: page
                required property string modelData
                width: pager.width
                height: pager.height

                NetworkImage {
                    id: picture
                    objectName: "galleryImage"
                    anchors.fill: parent
                    source: page.modelData
                }
                // A picture that cannot be shown: grey with a large house.
                Rectangle {
                    anchors.fill: parent
                    visible: picture.status === RemoteImage.Error
                    color: AppContext.theme.surfaceVariant

                    Icon {
                        anchors.centerIn: parent
                        name: "home"
                        size: 64
                        color: AppContext.theme.mutedText
                    }
                }
            }
        }
        FocusRing {
            shown: pager.activeFocus && gallery.images.length > 1
            inset: 3
            radius: 4
        }
        Rectangle {
            objectName: "gallerySponsored"
            anchors.left: parent.left
            anchors.leftMargin: 16
            y: 60
            visible: gallery.sponsored
            width: sponsoredText.implicitWidth + 16
            height: sponsoredText.implicitHeight + 6
            radius: 8
            color: AppContext.theme.primary

            KavriText {
                id: sponsoredText
                anchors.centerIn: parent
                text: "Sponsored"
                color: AppContext.theme.onDark
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
        Rectangle {
            objectName: "galleryCounter"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            visible: gallery.counter !== ""
            width: counterText.implicitWidth + 20
            height: counterText.implicitHeight + 8
            radius: height / 2
            color: Qt.alpha(AppContext.theme.darkPage, 0.55)

            KavriText {
                id: counterText
                objectName: "galleryCounterText"
                anchors.centerIn: parent
                text: gallery.counter
                color: AppContext.theme.onDark
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }
}
