import QtQuick
import QtQuick.Controls
import Kavri

// The app bar of the theme: app-bar colours, a title at the start (Inter 600, 18), no shadow
// unless content scrolls under it (then a hairline of elevation 0.5). Pages put it in their header.
Rectangle {
    id: bar
    objectName: "appBar"

    property string title
    // A leading back arrow that pops the page (or runs `onBack` when a page sets `backHandled`).
    property bool showBack: true
    property bool backHandled: false
    // Set by the page while its content is scrolled under the bar.
    property bool scrolledUnder: false
    property color foreground: AppContext.theme.appBarForeground
    property int titleWeight: Font.DemiBold
    // Buttons at the end of the bar.
    default property alias actions: actionRow.data

    signal back()

    implicitHeight: 56
    color: AppContext.theme.appBarBackground

    ToolButton {
        id: backButton
        objectName: "appBarBack"
        visible: bar.showBack
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        Accessible.name: "Back"
        // Alt+Left and the mouse's back button do what this does.
        readonly property bool backControl: true
        contentItem: Icon {
            name: "arrow_back"
            size: 24
            color: bar.foreground
        }
        onClicked: {
            bar.back();
            if (!bar.backHandled)
                AppContext.router.pop();
        }
    }

    Text {
        objectName: "appBarTitle"
        anchors.left: parent.left
        anchors.leftMargin: bar.showBack ? 72 : 16
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        font.family: AppContext.theme.fontFamily
        font.pixelSize: 18
        font.weight: bar.titleWeight
        color: bar.foreground
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }

    // Elevation 0.5 while content scrolls under the bar.
    Rectangle {
        objectName: "appBarShadow"
        visible: bar.scrolledUnder
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.bottom
        height: 1
        color: AppContext.theme.appBarHairline
    }
}
