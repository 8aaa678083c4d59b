import QtQuick
import QtQuick.Controls
import Kavri

// An entry of a drop-down list. Popups live in the window's overlay, outside the app column, so an
// entry takes the language's direction itself.
ItemDelegate {
    LayoutMirroring.enabled: AppContext.rightToLeft
    LayoutMirroring.childrenInherit: true
}
