pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The provider: avatar, name with the verified mark, years of experience.
Rectangle {
    id: provider

    required property ServiceDetailScreenState screen
    property var service

    width: parent?.width ?? 0
    height: providerRow.implicitHeight + 32
    radius: 16
    color: AppContext.theme.card

    Row {
        id: providerRow
        objectName: "providerCard"
        x: 16
        y: 16
        width: provider.width - 32
        spacing: 12

        Rectangle {
            width: 56
            height: 56
            radius: 28
            color: AppContext.theme.avatarTint

            KavriText {
                objectName: "providerLetter"
                anchors.centerIn: parent
                visible: provider.service.providerPhoto === undefined
                text: provider.screen.providerLetter
                color: AppContext.theme.primary
                font.pixelSize: 22
                font.bold: true
            }
            NetworkImage {
                anchors.fill: parent
                visible: provider.service.providerPhoto !== undefined
                avatar: true
                radius: 28
                source: provider.service.providerPhoto ?? ""
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 68
            spacing: 4

            Row {
                width: parent.width
                spacing: 4

                KavriText {
                    objectName: "providerName"
                    width: Math.min(implicitWidth, parent.width - 20)
                    userText: provider.screen.providerName
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Icon {
                    objectName: "providerVerified"
                    visible: provider.service.providerVerificationLevel > 0
                    name: "verified"
                    size: 16
                    color: AppContext.theme.primary
                }
            }
            KavriText {
                objectName: "providerExperience"
                visible: provider.screen.experienceText !== ""
                text: provider.screen.experienceText
                color: AppContext.theme.mutedText
                font.pixelSize: 13
            }
        }
    }
}
