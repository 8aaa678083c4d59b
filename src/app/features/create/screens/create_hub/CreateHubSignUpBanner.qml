pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// For a visitor: creating needs an account, with the sign-up link.
Rectangle {
    id: section

    required property CreateHubScreenState screenState

    objectName: "signUpBanner"
    visible: !section.screenState.authenticated
    height: bannerRow.implicitHeight + 24
    radius: 12
    color: Qt.alpha(AppContext.theme.primary, 0.08)
    border.color: Qt.alpha(AppContext.theme.primary, 0.3)
    border.width: 1

    Icon {
        id: bannerIcon
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "info_outline"
        size: 20
        color: AppContext.theme.primary
    }
    Row {
        id: bannerRow
        anchors.left: bannerIcon.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter

        Column {
            width: bannerRow.width - signUpLink.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            KavriText {
                objectName: "signUpBannerTitle"
                width: parent.width
                text: "Sign up to start creating"
                wrapMode: Text.Wrap
                color: AppContext.theme.primary
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            KavriText {
                width: parent.width
                text: "A free account is required to post listings."
                wrapMode: Text.Wrap
                color: AppContext.theme.mutedText
                font.pixelSize: 12
            }
        }
        LinkText {
            id: signUpLink
            objectName: "bannerSignUp"
            anchors.verticalCenter: parent.verticalCenter
            padding: 8
            text: "Sign Up"
            size: 13
            font.weight: Font.Bold
            onClicked: section.screenState.signUp()
        }
    }
}
