import QtQuick
import QtQuick.Controls
import Kavri

// The feed's top bar: the logo and the word "KAVRI" at the start; search and settings at the end.
// It casts no shadow, also while content scrolls beneath it.
Rectangle {
    id: bar
    objectName: "homeAppBar"

    signal searchClicked()
    signal settingsClicked()

    implicitHeight: 56
    color: AppContext.theme.appBarBackground

    Row {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 200
        spacing: 8

        KavriLogo {
            anchors.verticalCenter: parent.verticalCenter
            size: 30
        }
        Text {
            objectName: "homeBrand"
            anchors.verticalCenter: parent.verticalCenter
            text: "KAVRI"
            color: AppContext.theme.appBarForeground
            font.family: "Inter"
            font.pixelSize: 18
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.5
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter

        IconButton {
            objectName: "homeSearchIcon"
            name: "search"
            size: 24
            color: AppContext.theme.appBarForeground
            Accessible.name: "Search"
            onClicked: bar.searchClicked()
        }
        IconButton {
            id: menuButton
            objectName: "homeSettingsIcon"
            name: "menu"
            size: 24
            color: AppContext.theme.appBarForeground
            Accessible.name: "Settings"
            ToolTip.visible: menuButton.hovered
            ToolTip.text: "Settings"
            ToolTip.delay: 500
            onClicked: bar.settingsClicked()
        }
    }
}
