import QtQuick
import QtQuick.Controls
import Kavri

// The form's bar: close, the title and Publish; a hairline under it once the form scrolls.
Rectangle {
    id: bar

    required property CreatePropertyScreenState screenState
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
        text: "List a Property"
        color: AppContext.theme.appBarForeground
        font.pixelSize: 17
        font.weight: Font.Bold
    }
    ToolButton {
        objectName: "publishButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 48
        enabled: bar.screenState.canPublish
        onClicked: bar.screenState.submit()
        contentItem: KavriText {
            objectName: "publishButtonLabel"
            text: "Publish"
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
