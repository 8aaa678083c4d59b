import QtQuick
import Kavri

// A detail page that could not be shown: a plain bar with the way back and the reason in the middle.
Item {
    id: failure

    // The page's phase: shown on "error" (with errorText) and "notFound" (with notFoundText).
    property string phase
    property string errorText
    property string notFoundText
    property alias messageName: message.objectName

    anchors.fill: parent
    visible: failure.phase === "error" || failure.phase === "notFound"

    KavriAppBar {
        width: parent.width
        showBack: true
    }
    KavriText {
        id: message
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: failure.phase === "error" ? failure.errorText : failure.notFoundText
    }
}
