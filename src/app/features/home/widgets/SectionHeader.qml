import QtQuick
import QtQuick.Controls
import Kavri

// A section's title with a "See all" text button at the end, which runs `seeAll`.
Item {
    id: header
    objectName: "sectionHeader"

    property string title

    signal seeAll()

    implicitHeight: 36
    implicitWidth: 320

    KavriText {
        objectName: "sectionTitle"
        anchors.left: parent.left
        anchors.right: seeAllButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        font.pixelSize: 16
        font.bold: true
        elide: Text.ElideRight
    }

    AbstractButton {
        id: seeAllButton
        objectName: "seeAll"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: seeAllButton.implicitContentWidth + 16
        implicitHeight: 32
        activeFocusOnTab: true
        Accessible.name: "See all"
        onClicked: header.seeAll()

        contentItem: KavriText {
            text: "See all"
            color: AppContext.theme.primary
            font.pixelSize: 13
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: FocusRing {
            shown: seeAllButton.visualFocus
        }
    }
}
