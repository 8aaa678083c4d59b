import QtQuick
import QtQuick.Controls
import Kavri

// The top of the settings page: the avatar (the picture, else the name's first letter), the name,
// the subtitle when there is one and the line under it; a tap leads to the profile or to sign-in.
AbstractButton {
    id: header

    required property string name
    required property string subtitle
    required property string photoUrl
    required property string letter
    required property string link

    objectName: "settingsHeader"
    implicitHeight: 96
    focusPolicy: Qt.StrongFocus
    Accessible.name: header.name
    Keys.onReturnPressed: header.clicked()
    Keys.onEnterPressed: header.clicked()

    background: KavriCard {
        FocusRing {
            shown: header.visualFocus
            radius: AppContext.theme.cardRadius + 3
        }
    }
    Item {
        anchors.fill: parent
        Rectangle {
            id: avatar
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 60
            radius: 30
            color: AppContext.theme.primary

            KavriText {
                objectName: "headerLetter"
                anchors.centerIn: parent
                visible: header.photoUrl.length === 0
                text: header.letter
                color: AppContext.theme.onPrimary
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            NetworkImage {
                objectName: "headerPhoto"
                anchors.fill: parent
                visible: header.photoUrl.length > 0
                source: header.photoUrl
                radius: 30
                avatar: true
            }
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 14
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            KavriText {
                objectName: "headerName"
                width: parent.width
                text: header.name
                font.pixelSize: 18
                font.weight: Font.Bold
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            KavriText {
                objectName: "headerSubtitle"
                visible: header.subtitle.length > 0
                width: parent.width
                text: header.subtitle
                color: AppContext.theme.mutedText
                font.pixelSize: 13
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            KavriText {
                objectName: "headerLink"
                width: parent.width
                text: header.link
                color: AppContext.theme.primary
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        Item {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24

            Icon {
                anchors.centerIn: parent
                name: "chevron_right"
                color: AppContext.theme.mutedText
            }
        }
    }
}
