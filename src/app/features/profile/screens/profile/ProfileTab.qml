pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

TabButton {
    id: tab
    font.family: AppContext.theme.fontFamily
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    contentItem: KavriText {
        text: tab.text
        font: tab.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: tab.checked ? AppContext.theme.primary : AppContext.theme.mutedText
    }
    background: Item {
        implicitHeight: 46

        Rectangle {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            height: 2
            visible: tab.checked
            color: AppContext.theme.primary
        }
    }
}
