pragma ComponentBehavior: Bound
import QtQuick
import Kavri

// The promotional carousel: pages 90% of the width with the neighbours showing at the sides,
// endless both ways, one page on every 4 seconds (paused while hovered or pressed, still while
// another page covers it), mirrored right to left; the dots below follow the page in the middle.
// A tap on a page runs `opened(route)`.
Column {
    id: slider
    objectName: "bannerSlider"

    // HomeBanner values.
    property var banners: []
    readonly property alias current: sliderState.current
    readonly property alias sliderState: sliderState
    readonly property real pageWidth: slider.width * 0.9
    readonly property bool mirrored: AppContext.rightToLeft

    signal opened(string route)

    spacing: 12

    BannerSliderState {
        id: sliderState
        count: slider.banners.length
        hovered: hover.hovered
        pressed: touch.active || pages.dragging
        covered: !slider.visible
        onAdvance: pages.incrementCurrentIndex()
    }

    PathView {
        id: pages
        objectName: "bannerPages"
        width: slider.width
        height: 160
        model: slider.banners
        pathItemCount: 3
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        highlightRangeMode: PathView.StrictlyEnforceRange
        snapMode: PathView.SnapOneItem
        highlightMoveDuration: 800
        clip: true
        // Three pages along the line; the middle one is centred. Right to left, the next page
        // comes from the left.
        path: Path {
            startX: pages.width / 2 + (slider.mirrored ? 1.5 : -1.5) * slider.pageWidth
            startY: pages.height / 2
            PathLine {
                x: pages.width / 2 + (slider.mirrored ? -1.5 : 1.5) * slider.pageWidth
                y: pages.height / 2
            }
        }
        onCurrentIndexChanged: sliderState.current = pages.currentIndex

        HoverHandler {
            id: hover
        }
        PointHandler {
            id: touch
        }

        delegate: BannerCard {
            id: card
            required property int index
            required property var modelData
            readonly property real distance: Math.abs(card.x + card.width / 2 - pages.width / 2) / slider.pageWidth
            readonly property real factor: sliderState.pageFactor(card.distance)

            objectName: "bannerCard" + card.index
            banner: card.modelData
            width: slider.pageWidth - 12
            height: 160 * card.factor
            scale: card.factor
            onTapped: slider.opened(card.modelData.route)
        }
    }

    Row {
        objectName: "bannerDots"
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8

        Repeater {
            model: slider.banners.length

            Rectangle {
                id: dot
                required property int index
                readonly property bool active: dot.index === sliderState.current

                objectName: "bannerDot" + dot.index
                width: dot.active ? 18 : 6
                height: 6
                radius: 3
                color: dot.active ? AppContext.theme.primary : AppContext.theme.divider
                Behavior on width {
                    NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                }
                Behavior on color {
                    ColorAnimation { duration: 300; easing.type: Easing.InOutQuad }
                }
            }
        }
    }

    // One banner: the gradient card with its faint picture, the title, the subtitle and the pill.
    component BannerCard: Item {
        id: bannerCard

        property var banner

        signal tapped()

        Accessible.role: Accessible.Button
        Accessible.name: bannerCard.banner.ctaLabel

        // The gradient runs from the start colour at the left to the end colour at the right: a
        // rounded Rectangle's vertex colours, no offscreen layer to build and draw for each page.
        Rectangle {
            objectName: "bannerFace"
            anchors.fill: parent
            radius: 18
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: bannerCard.banner.startColor }
                GradientStop { position: 1.0; color: bannerCard.banner.endColor }
            }
        }

        NetworkImage {
            objectName: "bannerPicture"
            anchors.fill: parent
            source: bannerCard.banner.imageUrl
            radius: 18
            opacity: 0.15
            // A picture that cannot be shown leaves the gradient alone.
            visible: status === RemoteImage.Ready
        }

        KavriText {
            objectName: "bannerTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 18
            text: bannerCard.banner.title
            color: AppContext.theme.onPrimary
            font.pixelSize: 20
            font.weight: Font.ExtraBold
            lineHeight: 1.2
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 18
            height: pill.height

            KavriText {
                objectName: "bannerSubtitle"
                anchors.left: parent.left
                anchors.right: pill.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: bannerCard.banner.subtitle
                color: AppContext.theme.onPrimary
                opacity: 0.8
                font.pixelSize: 12
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Rectangle {
                id: pill
                anchors.right: parent.right
                width: ctaText.implicitWidth + 24
                height: ctaText.implicitHeight + 12
                radius: height / 2
                color: AppContext.theme.onPrimary

                KavriText {
                    id: ctaText
                    objectName: "bannerCta"
                    anchors.centerIn: parent
                    text: bannerCard.banner.ctaLabel
                    color: bannerCard.banner.startColor
                    font.pixelSize: 12
                    font.bold: true
                }
            }
        }

        TapHandler {
            onTapped: bannerCard.tapped()
        }
    }
}
