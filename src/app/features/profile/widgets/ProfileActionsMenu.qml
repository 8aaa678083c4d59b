import QtQuick
import QtQuick.Controls
import Kavri

// The three-dot button of a seller page: a menu whose one entry opens the dialog to report or
// block the user.
Item {
    id: root
    objectName: "profileActionsMenu"

    required property string userId
    // The screen's root item: the dialog opens over it.
    required property Item page

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    ProfileActionsMenuState {
        id: menuState
        userId: root.userId
    }

    component EntryPart: KavriText {
        anchors.verticalCenter: parent?.verticalCenter
        font.pixelSize: 15
    }

    IconButton {
        id: button
        objectName: "profileActionsButton"
        name: "more_vert"
        Accessible.name: "More"
        onClicked: menu.open()
    }

    Menu {
        id: menu
        objectName: "profileActionsPopup"
        x: root.width - menu.width
        y: button.height
        font.family: AppContext.theme.fontFamily
        font.capitalization: Font.MixedCase

        MenuItem {
            id: reportEntry
            objectName: "reportOrBlockEntry"
            text: "🚩 Report or ⛔ Block…"
            // The signs in the colour font: the text fonts would draw the no-entry sign in black.
            contentItem: Row {
                EntryPart {
                    text: "🚩"
                    font.family: "Noto Color Emoji"
                }
                EntryPart {
                    text: " Report or "
                }
                EntryPart {
                    text: "⛔"
                    font.family: "Noto Color Emoji"
                }
                EntryPart {
                    text: " Block…"
                }
            }
            onTriggered: menuState.choose("report", root.page)
        }
    }
}
