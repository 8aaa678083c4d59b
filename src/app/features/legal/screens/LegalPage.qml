pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Kavri

// The frame both legal pages share: an app bar with the way back, then the heading, the date line
// and the numbered sections in one scrolling column.
Page {
    id: legal
    objectName: "legalPage"

    property string barTitle
    property string heading
    // legalSection values.
    property var sections: []

    readonly property bool dark: AppContext.dark
    // Sizes are logical pixels; a fractional one (the body's 13.5) can only be given in points,
    // converted at the screen's logical density.
    readonly property real pointsPerPixel: 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)

    background: Rectangle {
        objectName: "legalBackground"
        color: AppContext.theme.pageBackground
    }

    header: KavriAppBar {
        objectName: "legalAppBar"
        title: legal.barTitle
        titleWeight: Font.Bold
        color: AppContext.theme.surface
        scrolledUnder: scroller.contentY > 0
    }

    Flickable {
        id: scroller
        objectName: "legalScroller"
        anchors.fill: parent
        clip: true
        contentWidth: scroller.width
        contentHeight: content.height + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            objectName: "legalContent"
            x: 20
            y: 20
            width: scroller.width - 40

            Text {
                objectName: "legalHeading"
                horizontalAlignment: Text.AlignLeft
                width: content.width
                text: legal.heading
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: "Inter"
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                color: AppContext.theme.text
            }
            Text {
                objectName: "legalMeta"
                horizontalAlignment: Text.AlignLeft
                topPadding: 4
                width: content.width
                text: LegalTexts.lastUpdated
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: 12
                color: AppContext.theme.mutedText
            }
            Item {
                width: 1
                height: 20
            }

            Repeater {
                objectName: "legalSections"
                model: legal.sections

                delegate: Column {
                    id: sectionItem

                    required property var modelData
                    required property int index

                    objectName: "legalSection" + sectionItem.index
                    width: content.width
                    topPadding: 24
                    spacing: 8

                    Text {
                        objectName: "legalSectionTitle" + sectionItem.index
                        horizontalAlignment: Text.AlignLeft
                        width: sectionItem.width
                        text: sectionItem.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: "Inter"
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: AppContext.theme.text
                    }
                    Text {
                        objectName: "legalSectionBody" + sectionItem.index
                        horizontalAlignment: Text.AlignLeft
                        width: sectionItem.width
                        text: sectionItem.modelData.body
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.ProportionalHeight
                        lineHeight: 1.65
                        font.family: "Inter"
                        font.pointSize: 13.5 * legal.pointsPerPixel
                        color: AppContext.theme.bodyText
                    }
                }
            }

            Item {
                objectName: "legalEndGap"
                width: 1
                height: 32 + 40
            }
        }
    }
}
