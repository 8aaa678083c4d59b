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

    // Loading: the header's block, the summary's block and a way back.
    Item {
        objectName: "businessSkeleton"
        anchors.fill: parent
        visible: screenState.phase === "loading"

        Shimmer {
            width: parent.width
            height: 220
            radius: 0
        }
        Shimmer {
            anchors.left: parent.left
            anchors.leftMargin: 16
            y: 236
            width: parent.width - 32
            height: 140
            radius: 16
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
            objectName: "businessMessage"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screenState.phase === "error" ? screenState.errorText : "Business not found."
        }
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

                // The summary: logo, name, place, extras, description.
                SectionCard {
                    objectName: "summaryCard"
                    x: 16
                    width: content.width - 32

                    Row {
                        width: parent.width
                        spacing: 12

                        Item {
                            width: 56
                            height: 56

                            NetworkImage {
                                objectName: "businessLogo"
                                anchors.fill: parent
                                visible: body.hasLogo
                                radius: 12
                                source: body.hasLogo ? body.business.logoUrl : ""
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: !body.hasLogo
                                radius: 12
                                color: AppContext.theme.avatarTint

                                KavriText {
                                    objectName: "businessLogoLetter"
                                    anchors.centerIn: parent
                                    text: screenState.logoLetter
                                    color: AppContext.theme.primary
                                    font.pixelSize: 24
                                    font.bold: true
                                }
                            }
                        }
                        Column {
                            width: parent.width - 68
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4

                            Row {
                                width: parent.width
                                spacing: 6

                                KavriText {
                                    objectName: "businessName"
                                    width: Math.min(implicitWidth, parent.width - 22)
                                    userText: body.business.businessName
                                    font.pixelSize: 20
                                    font.bold: true
                                    wrapMode: Text.Wrap
                                }
                                VerifiedBadge {
                                    objectName: "businessVerified"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: body.business.isVerified
                                    size: 16
                                }
                            }
                            Row {
                                width: parent.width
                                visible: body.business.location !== ""
                                spacing: 4

                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "place"
                                    size: 14
                                    color: AppContext.theme.mutedText
                                }
                                KavriText {
                                    objectName: "businessPlace"
                                    width: parent.width - 18
                                    userText: body.business.location
                                    color: AppContext.theme.mutedText
                                    font.pixelSize: 13
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                    BusinessExtrasCard {
                        id: extrasCard
                        width: parent.width
                        businessId: screenState.itemId
                    }
                    Connections {
                        target: screenState
                        function onBusinessReloaded() { extrasCard.reload(); }
                    }
                    KavriText {
                        objectName: "businessDescription"
                        width: parent.width
                        visible: (body.business.description ?? "") !== ""
                        userText: body.business.description ?? ""
                        color: AppContext.theme.bodyText
                        lineHeight: 1.5
                        wrapMode: Text.Wrap
                    }
                }

                // Call, message and the website.
                Row {
                    id: actions
                    objectName: "businessActions"
                    x: 16
                    width: content.width - 32
                    spacing: 10

                    readonly property real shared: actions.width - (websiteButton.visible ? websiteButton.width + 10 : 0)

                    OutlinedButton {
                        objectName: "callButton"
                        visible: screenState.callShown
                        width: (actions.shared - 10) / 2
                        text: "Call"
                        labelColor: AppContext.theme.success
                        borderColor: AppContext.theme.success
                        onClicked: screenState.call()
                        contentItem: Item {
                            implicitHeight: 20

                            Row {
                                anchors.centerIn: parent
                                spacing: 8

                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "phone"
                                    size: 18
                                    color: AppContext.theme.success
                                }
                                KavriText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Call"
                                    color: AppContext.theme.success
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                    PrimaryButton {
                        id: messageButton
                        objectName: "messageButton"
                        width: screenState.callShown ? (actions.shared - 10) / 2 : actions.shared
                        text: "Message"
                        onClicked: screenState.message()
                        contentItem: Item {
                            implicitHeight: 20

                            Row {
                                anchors.centerIn: parent
                                spacing: 8

                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chat"
                                    size: 18
                                    color: AppContext.theme.buttonText
                                }
                                Text {
                                    objectName: "primaryButtonLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: messageButton.text
                                    textFormat: Text.PlainText
                                    color: AppContext.theme.buttonText
                                    font: messageButton.font
                                }
                            }
                        }
                    }
                    OutlinedButton {
                        id: websiteButton
                        objectName: "websiteButton"
                        visible: screenState.websiteShown
                        width: 56
                        labelColor: AppContext.theme.primary
                        borderColor: AppContext.theme.primary
                        Accessible.name: "Website"
                        onClicked: screenState.openWebsite()
                        contentItem: Item {
                            implicitHeight: 20

                            Icon {
                                anchors.centerIn: parent
                                name: "open_in_new"
                                size: 20
                                color: AppContext.theme.primary
                            }
                        }
                    }
                }

                // The contacts, not tappable.
                SectionCard {
                    objectName: "contactCard"
                    x: 16
                    width: content.width - 32
                    visible: screenState.contactRows.length > 0

                    KavriText {
                        objectName: "contactHeading"
                        text: "Contact"
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Repeater {
                        model: screenState.contactRows

                        Column {
                            id: contact
                            required property var modelData
                            required property int index
                            width: parent?.width ?? 0
                            spacing: 10

                            Rectangle {
                                visible: contact.index > 0
                                width: parent.width
                                height: 1
                                color: AppContext.theme.divider
                            }
                            Item {
                                width: parent.width
                                height: Math.max(contactLabel.implicitHeight, contactValue.implicitHeight)

                                Row {
                                    id: contactLabel
                                    anchors.left: parent.left
                                    spacing: 8

                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: contact.modelData.icon
                                        size: 18
                                        color: AppContext.theme.mutedText
                                    }
                                    KavriText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: contact.modelData.label
                                        color: AppContext.theme.mutedText
                                        font.pixelSize: 13
                                    }
                                }
                                KavriText {
                                    id: contactValue
                                    objectName: "contact_" + contact.modelData.label
                                    anchors.right: parent.right
                                    width: Math.min(implicitWidth, parent.width - contactLabel.width - 16)
                                    horizontalAlignment: Text.AlignRight
                                    userText: contact.modelData.value
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }

                // The five newest reviews.
                StartColumn {
                    objectName: "reviewsSection"
                    x: 16
                    width: content.width - 32
                    spacing: 10

                    KavriText {
                        objectName: "reviewsTitle"
                        text: "Reviews"
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Spinner {
                        objectName: "reviewsSpinner"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: screenState.reviewsState === "loading"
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
                                            objectName: "reviewStars"
                                            anchors.verticalCenter: parent.verticalCenter
                                            rating: review.modelData.stars
                                            color: AppContext.theme.starDisplay
                                            size: 14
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
                    height: 80 - content.spacing
                }
            }
        }

        // The header: the cover (or the gradient) that shrinks to a 56-high bar as the page scrolls.
        Item {
            id: header
            objectName: "businessHeader"
            width: parent.width
            height: Math.max(56, 220 - Math.max(0, scroller.contentY))
            clip: true

            // Top left to bottom right: a vertical gradient on a square turned by 45 degrees.
            Item {
                objectName: "headerGradient"
                anchors.fill: parent
                visible: !body.hasCover
                clip: true

                Rectangle {
                    readonly property real side: (header.width + 220) * 1.0
                    x: (header.width - side) / 2
                    y: (220 - side) / 2
                    width: side
                    height: side
                    rotation: -45
                    gradient: Gradient {
                        GradientStop { position: 0.15; color: screenState.gradientStart }
                        GradientStop { position: 0.85; color: screenState.gradientEnd }
                    }
                }
            }
            // The accent at 30% while the cover loads and when it fails.
            Rectangle {
                anchors.fill: parent
                visible: body.hasCover
                color: AppContext.theme.primary
                opacity: 0.3
            }
            NetworkImage {
                id: cover
                objectName: "headerCover"
                anchors.fill: parent
                visible: body.hasCover && status !== RemoteImage.Error
                source: body.hasCover ? body.business.coverImageUrl : ""
            }
            // Darkens the lowest 80 pixels.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: Math.min(80, parent.height)
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 1.0; color: AppContext.theme.heartBackdrop }
                }
            }
            DiscButton {
                id: headerBack
                objectName: "backButton"
                readonly property bool backControl: true
                anchors.left: parent.left
                anchors.leftMargin: 12
                y: 8
                glyph: "arrow_back"
                // The gradient and a shown cover hide the page beneath the bar; a cover still loading
                // or failed lets it through once the page scrolls under the bar.
                overPictures: !body.hasCover || cover.visible && cover.status === RemoteImage.Ready
                              || scroller.contentY <= 0
                onClicked: screenState.back()
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                y: 8
                spacing: 8

                DiscButton {
                    objectName: "editButton"
                    overPictures: headerBack.overPictures
                    visible: screenState.isOwner
                    glyph: "edit"
                    onClicked: screenState.edit(root)
                }
                DiscButton {
                    objectName: "shareButton"
                    overPictures: headerBack.overPictures
                    glyph: "share"
                    onClicked: screenState.share()
                }
            }
        }
    }
    }
}
