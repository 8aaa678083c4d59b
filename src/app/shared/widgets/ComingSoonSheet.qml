import QtQuick
import Kavri

// The sheet that tells the user a feature is not open yet. Opened through ComingSoon.showComingSoon
// on the page it belongs to, with the sentence to show.
ModalSheet {
    id: sheet
    objectName: "comingSoonSheet"
    panelObjectName: "comingSoonPanel"

    property string message

    Rectangle {
        objectName: "comingSoonBadge"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 60
        height: 60
        radius: 30
        color: AppContext.theme.accentTint

        Icon {
            objectName: "comingSoonIcon"
            anchors.centerIn: parent
            name: "rocket_launch"
            size: 30
            color: AppContext.theme.primary
        }
    }
    Gap { size: 16 }
    KavriText {
        objectName: "comingSoonTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Opening soon"
        font.pixelSize: 19
        font.weight: Font.ExtraBold
    }
    Gap { size: 8 }
    KavriText {
        objectName: "comingSoonMessage"
        width: parent.width
        text: sheet.message
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: AppContext.theme.mutedText
        font.pixelSize: 14
        lineHeight: 1.5
    }
    Gap { size: 20 }
    PrimaryButton {
        objectName: "comingSoonGotIt"
        width: parent.width
        height: 50
        text: "Got it"
        font.bold: true
        onClicked: sheet.answer(true)
    }
}
