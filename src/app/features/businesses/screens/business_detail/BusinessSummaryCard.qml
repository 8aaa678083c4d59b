pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The summary: logo, name, place, extras, description.
SectionCard {
    id: summary

    required property BusinessDetailScreenState screenState
    property var business
    property bool hasLogo

    objectName: "summaryCard"
    x: 16
    width: parent.width - 32

    Row {
        width: parent.width
        spacing: 12

        Item {
            width: 56
            height: 56

            NetworkImage {
                objectName: "businessLogo"
                anchors.fill: parent
                visible: summary.hasLogo
                radius: 12
                source: summary.hasLogo ? summary.business.logoUrl : ""
            }
            Rectangle {
                anchors.fill: parent
                visible: !summary.hasLogo
                radius: 12
                color: AppContext.theme.avatarTint

                KavriText {
                    objectName: "businessLogoLetter"
                    anchors.centerIn: parent
                    text: summary.screenState.logoLetter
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
                    userText: summary.business.businessName
                    font.pixelSize: 20
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                VerifiedBadge {
                    objectName: "businessVerified"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: summary.business.isVerified
                    size: 16
                }
            }
            Row {
                width: parent.width
                visible: summary.business.location !== ""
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
                    userText: summary.business.location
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
        businessId: summary.screenState.itemId
    }
    Connections {
        target: summary.screenState
        function onBusinessReloaded() { extrasCard.reload(); }
    }
    KavriText {
        objectName: "businessDescription"
        width: parent.width
        visible: (summary.business.description ?? "") !== ""
        userText: summary.business.description ?? ""
        color: AppContext.theme.bodyText
        lineHeight: 1.5
        wrapMode: Text.Wrap
    }
}
