import QtQuick
import QtQuick.Controls
import Kavri

// The user's referral code and how many joined with it. "Share invite link" answers; the link is
// made and shared by the caller.
ModalSheet {
    id: sheet
    objectName: "referralSheet"
    panelObjectName: "referralPanel"

    // "Your code: <code> · <n> joined so far".
    required property string line

    KavriText {
        objectName: "referralHeading"
        width: parent.width
        text: "🎁 Invite & earn"
        font.pixelSize: 20
        font.weight: Font.Bold
    }
    Gap { size: 8 }
    KavriText {
        objectName: "referralLine"
        width: parent.width
        text: sheet.line
        wrapMode: Text.Wrap
        color: AppContext.theme.mutedText
        font.pixelSize: 15
    }
    Gap { size: 20 }
    Button {
        id: shareButton
        objectName: "referralShareButton"
        width: parent.width
        implicitHeight: AppContext.theme.buttonHeight
        height: AppContext.theme.buttonHeight
        topInset: 0
        bottomInset: 0
        text: "Share invite link"
        font.family: AppContext.theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
        font.capitalization: Font.MixedCase
        onClicked: sheet.answer(true)
        Keys.onReturnPressed: shareButton.clicked()
        Keys.onEnterPressed: shareButton.clicked()

        background: Rectangle {
            radius: AppContext.theme.buttonRadius
            color: AppContext.theme.buttonBackground

            FocusRing {
                shown: shareButton.visualFocus
                radius: AppContext.theme.buttonRadius + 3
            }
        }
        contentItem: Item {
            implicitHeight: 22

            Row {
                anchors.centerIn: parent
                spacing: 8

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "share"
                    size: 20
                    color: AppContext.theme.buttonText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: shareButton.text
                    textFormat: Text.PlainText
                    color: AppContext.theme.buttonText
                    font: shareButton.font
                }
            }
        }
    }
}
