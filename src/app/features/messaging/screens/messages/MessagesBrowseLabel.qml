import QtQuick
import Kavri

// "Browse Listings" with its search icon.
Item {
    id: browseLabel

    property string text

    implicitWidth: browseRow.implicitWidth
    implicitHeight: browseRow.implicitHeight

    Row {
        id: browseRow
        anchors.centerIn: parent
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
            color: AppContext.theme.buttonText
        }
        KavriText {
            anchors.verticalCenter: parent.verticalCenter
            text: browseLabel.text
            color: AppContext.theme.buttonText
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
}
