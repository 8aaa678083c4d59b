pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The title with the rating, the starting price and the area served.
SectionCard {
    id: titleCard

    required property ServiceDetailScreenState screenState
    property var service

    spacing: 8
    objectName: "titleCard"

    KavriText {
        objectName: "serviceTitle"
        width: parent.width
        userText: titleCard.service.title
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
                rating: titleCard.service.rating
                size: 14
            }
            KavriText {
                objectName: "ratingLine"
                text: titleCard.screenState.ratingLine
                color: AppContext.theme.mutedText
                font.pixelSize: 13
            }
        }
        KavriText {
            id: priceText
            objectName: "startingPrice"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: titleCard.service.formattedPrice
            color: AppContext.theme.primary
            font.pixelSize: 15
            font.bold: true
        }
    }
    Row {
        id: areaRow
        width: parent.width
        visible: titleCard.service.serviceArea !== undefined
        spacing: 4

        Icon { id: areaIcon; name: "location_on"; size: 14; color: AppContext.theme.mutedText }
        KavriText {
            objectName: "serviceArea"
            width: Math.min(implicitWidth, areaRow.width - areaIcon.width - areaRow.spacing)
            elide: Text.ElideRight
            userText: titleCard.service.serviceArea ?? ""
            color: AppContext.theme.mutedText
            font.pixelSize: 13
        }
    }
}
