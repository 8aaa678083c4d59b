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
        // Under the button, reaching towards the start edge; the menu lives in the window's overlay,
        // outside the app column, so its entry takes the language's direction itself.
        x: root.LayoutMirroring.enabled ? 0 : root.width - menu.width
        y: button.height
        font.family: AppContext.theme.fontFamily
        font.capitalization: Font.MixedCase

        MenuItem {
            id: reportEntry
            objectName: "reportOrBlockEntry"
            LayoutMirroring.enabled: AppContext.rightToLeft
            LayoutMirroring.childrenInherit: true
            text: "🚩 Report or ⛔ Block…"
            contentItem: KavriText {
                text: reportEntry.text
                font: reportEntry.font
                verticalAlignment: Text.AlignVCenter
            }
            onTriggered: menuState.choose("report", root.page)
        }
    }
}
