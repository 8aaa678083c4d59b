import QtQuick
import QtQuick.Controls
import Kavri

// An accent text that acts on a tap, Space or Enter; a stop of the Tab chain.
AbstractButton {
    id: link

    property color color: AppContext.theme.primary
    property int size: 14
    property bool underline: false

    padding: 0
    focusPolicy: Qt.StrongFocus
    font.family: AppContext.theme.fontFamily
    font.pixelSize: link.size
    font.weight: Font.DemiBold
    font.underline: link.underline
    font.capitalization: Font.MixedCase
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()

    contentItem: Text {
        text: link.text
        textFormat: Text.PlainText
        color: link.color
        font: link.font
    }
    background: FocusRing {
        shown: link.visualFocus
        radius: 4
    }
}
