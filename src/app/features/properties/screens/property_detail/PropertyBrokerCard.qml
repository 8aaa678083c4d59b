pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The broker: avatar, name with the verified mark, and the stars.
SectionCard {
    id: broker

    required property PropertyDetailScreenState screenState
    property var listing

    objectName: "brokerCard"
    x: 16
    width: parent.width - 32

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
                visible: broker.listing.brokerPhoto === undefined
                text: broker.screenState.brokerLetter
                color: AppContext.theme.primary
                font.pixelSize: 20
                font.bold: true
            }
            NetworkImage {
                anchors.fill: parent
                visible: broker.listing.brokerPhoto !== undefined
                avatar: true
                radius: 26
                source: broker.listing.brokerPhoto ?? ""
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
                    userText: broker.screenState.brokerName
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Icon {
                    id: brokerVerified
                    objectName: "brokerVerified"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: broker.screenState.brokerVerified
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
            rating: broker.screenState.brokerStars
            color: AppContext.theme.starDisplay
            size: 13
        }
    }
}
