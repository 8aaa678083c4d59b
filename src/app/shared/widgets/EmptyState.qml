import QtQuick
import Kavri

// What a list shows when it holds nothing: a large muted icon over a line of text, centred; an action
// given as a child (a button) comes below. The text is named after this item, with "Text" appended.
Column {
    id: empty

    property string icon
    property int iconSize: 56
    property string message

    topPadding: 48
    spacing: 12

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: empty.icon
        size: empty.iconSize
        color: AppContext.theme.mutedText
    }
    KavriText {
        objectName: empty.objectName + "Text"
        anchors.horizontalCenter: parent.horizontalCenter
        text: empty.message
        color: AppContext.theme.mutedText
    }
}
