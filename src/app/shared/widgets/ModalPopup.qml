import QtQuick
import QtQuick.Controls
import Kavri

// What sheets and dialogs share: modal over the item they are opened on (a page inside the app
// column), so their dim covers that item only, never the whole window. `answer(value)` closes with
// a value; Esc, a press outside or `close()` closes with none. Opened and awaited from C++ through
// kavri::ui::showModal.
Popup {
    id: modal

    // How far the popup is in (0 hidden, 1 shown); sheets and dialogs animate it.
    property real shown: 0
    property var result
    property bool answered: false

    // Emitted once the popup has closed; `answered` false means dismissed.
    signal finished(var result, bool answered)

    function answer(value) {
        modal.result = value;
        modal.answered = true;
        modal.close();
    }

    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 0
    y: 0
    width: modal.parent ? modal.parent.width : 0
    height: modal.parent ? modal.parent.height : 0
    padding: 0
    font.family: AppContext.theme.fontFamily
    font.capitalization: Font.MixedCase

    // The popup lives in the window's overlay, outside the app column: it takes the language's
    // direction here so its rows lay out as the page's do.
    contentItem: Item {
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true
    }

    background: Rectangle {
        objectName: "modalScrim"
        color: AppContext.theme.scrim
        opacity: modal.shown
    }

    enter: Transition {
        NumberAnimation { target: modal; property: "shown"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { target: modal; property: "shown"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    onClosed: modal.finished(modal.result, modal.answered)
}
