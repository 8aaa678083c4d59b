pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Price with the type, the title and the place.
StartColumn {
    id: headline

    required property PropertyDetailScreenState screenState
    property var listing

    x: 16
    width: parent.width - 32
    spacing: 6

    Row {
        spacing: 10

        KavriText {
            objectName: "propertyPrice"
            anchors.verticalCenter: parent.verticalCenter
            text: headline.listing.formattedPrice
            color: AppContext.theme.primary
            font.pixelSize: 26
            font.weight: Font.ExtraBold
        }
        Rectangle {
            objectName: "propertyTypeChip"
            anchors.verticalCenter: parent.verticalCenter
            visible: headline.screenState.typeChip !== ""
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
                text: headline.screenState.typeChip
                color: AppContext.theme.primary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }
    KavriText {
        objectName: "propertyTitle"
        width: parent.width
        userText: headline.listing.title
        font.pixelSize: 18
        font.bold: true
        wrapMode: Text.Wrap
    }
    Row {
        width: parent.width
        visible: headline.listing.location !== ""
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
            userText: headline.listing.location
            color: AppContext.theme.mutedText
            font.pixelSize: 14
            elide: Text.ElideRight
        }
    }
}
