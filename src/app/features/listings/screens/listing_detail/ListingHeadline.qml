pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Price with the condition, stock, title and the facts line (place, age, views).
StartColumn {
    id: headline

    required property ListingDetailScreenState screenState
    property var product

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
            text: headline.product.formattedPrice
            color: AppContext.theme.primary
            font.pixelSize: 26
            font.bold: true
            elide: Text.ElideRight
        }
        ListingChip {
            id: conditionChip
            objectName: "conditionChip"
            anchors.verticalCenter: parent.verticalCenter
            visible: headline.product.condition !== undefined
            label: headline.product.condition ?? ""
            maximumLabelWidth: parent.width / 2
            tone: headline.screenState.conditionColor
            bordered: true
        }
    }
    ListingChip {
        objectName: "stockPill"
        visible: headline.product.stockQuantity !== undefined
        readonly property bool out: (headline.product.stockQuantity ?? 0) < 1
        label: headline.product.stockLabel
        icon: out ? "remove_shopping_cart" : "inventory_2"
        tone: out ? AppContext.theme.error : AppContext.theme.success
    }
    KavriText {
        objectName: "listingTitle"
        width: parent.width
        userText: headline.product.title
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
                userText: headline.product.location ?? ""
                color: AppContext.theme.mutedText
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            Item { width: 8; height: 1 }
            Icon { id: ageIcon; name: "schedule"; size: 14; color: AppContext.theme.mutedText }
            KavriText {
                id: factsAge
                objectName: "factsAge"
                text: headline.screenState.ageText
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
                text: headline.screenState.viewsText
                color: AppContext.theme.mutedText
                font.pixelSize: 12
            }
        }
    }
}
