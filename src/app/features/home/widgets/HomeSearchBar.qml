import QtQuick
import QtQuick.Controls
import Kavri

// Looks like a search field but takes no text: a tap anywhere on it runs `activated` (the feed
// goes to the search tab).
AbstractButton {
    id: bar
    objectName: "homeSearchBar"

    implicitHeight: 46
    implicitWidth: 320
    activeFocusOnTab: true
    focusPolicy: Qt.TabFocus
    Accessible.name: placeholder.text

    signal activated()

    onClicked: bar.activated()
    Keys.onReturnPressed: bar.activated()

    background: Rectangle {
        radius: 14
        color: AppContext.theme.inputFill
        border.color: AppContext.theme.divider

        FocusRing {
            shown: bar.visualFocus
            radius: 16
        }
    }

    // Laid out directly on the button: the content has ids of its own.
    Item {
        anchors.fill: parent

        // Icons keep their own drawing right to left, so each sits in a box that follows the layout.
        Item {
            id: searchIcon
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22

            Icon {
                anchors.centerIn: parent
                name: "search"
                size: 22
                color: AppContext.theme.mutedText
            }
        }
        KavriText {
            id: placeholder
            objectName: "searchPlaceholder"
            anchors.left: searchIcon.right
            anchors.leftMargin: 10
            anchors.right: divider.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: AppContext.translator.call("search.placeholder")
            color: AppContext.theme.mutedText
            font.pixelSize: 14
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Rectangle {
            id: divider
            anchors.right: tuneIcon.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 22
            color: AppContext.theme.divider
        }
        Item {
            id: tuneIcon
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22

            Icon {
                anchors.centerIn: parent
                name: "tune"
                size: 22
                color: AppContext.theme.primary
            }
        }
    }
}
