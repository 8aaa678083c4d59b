import QtQuick
import QtQuick.Controls
import Kavri

// The form's bar: close, the title and Post; a hairline under it once the form scrolls.
Rectangle {
    id: bar

    required property PostListingScreenState screenState
    // The form, whose scrolling shows the hairline.
    required property Flickable form

    objectName: "appBar"
    implicitHeight: 56
    color: AppContext.theme.appBarBackground

    ToolButton {
        objectName: "closeButton"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        Accessible.name: "Close"
        // Alt+Left and the mouse's back button close the form too.
        readonly property bool backControl: true
        contentItem: Icon {
            name: "close"
            size: 24
            color: AppContext.theme.appBarForeground
        }
        onClicked: bar.screenState.close()
    }
    KavriText {
        objectName: "appBarTitle"
        anchors.left: parent.left
        anchors.leftMargin: 60
        anchors.verticalCenter: parent.verticalCenter
        text: "Post a Listing"
        color: AppContext.theme.appBarForeground
        font.pixelSize: 17
        font.weight: Font.Bold
    }
    ToolButton {
        id: postButton
        objectName: "postButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 48
        enabled: bar.screenState.canPost
        onClicked: bar.screenState.submit()
        contentItem: KavriText {
            objectName: "postButtonLabel"
            text: "Post"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: bar.screenState.valid ? AppContext.theme.primary : AppContext.theme.mutedText
            font.pixelSize: 15
            font.weight: Font.Bold
        }
    }
    Rectangle {
        visible: bar.form.contentY > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.bottom
        height: 1
        color: AppContext.theme.appBarHairline
    }
}
