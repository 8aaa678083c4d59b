pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Share on WhatsApp and "Message Seller".
Rectangle {
    id: actionBar

    required property ListingDetailScreenState screenState

    objectName: "actionBar"
    BottomActionBar.marked: true
    anchors.bottom: parent.bottom
    width: parent.width
    height: 72
    visible: actionBar.screenState.actionBarShown
    color: AppContext.theme.card

    Row {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 12

        OutlinedButton {
            objectName: "whatsAppShareButton"
            width: (parent.width - 12) / 3
            text: "Share"
            labelColor: AppContext.theme.success
            borderColor: AppContext.theme.success
            iconName: "share"
            onClicked: actionBar.screenState.shareWhatsApp()
        }
        PrimaryButton {
            objectName: "messageSellerButton"
            width: (parent.width - 12) * 2 / 3
            text: "Message Seller"
            iconName: "chat_bubble"
            onClicked: actionBar.screenState.openChat()
        }
    }
}
