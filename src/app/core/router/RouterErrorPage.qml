import QtQuick
import QtQuick.Controls
import Kavri

// The router's page for a location that cannot be shown.
Page {
    id: errorPage
    objectName: "routerErrorPage"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    required property string errorText
    signal homeClicked()

    Column {
        anchors.centerIn: parent
        width: errorPage.width - 48
        spacing: 16

        KavriText {
            objectName: "routerErrorTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Page Not Found"
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        KavriText {
            objectName: "routerErrorText"
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: errorPage.errorText.length > 0 ? errorPage.errorText : "page not found"
        }
        PrimaryButton {
            objectName: "routerErrorHome"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            text: "Home"
            onClicked: errorPage.homeClicked()
        }
    }
}
