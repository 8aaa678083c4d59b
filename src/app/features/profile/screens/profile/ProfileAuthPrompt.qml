pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The sign-up prompt of a tab for a visitor.
Column {
    id: prompt
    property string icon
    property string title
    property string subtitle
    signal action()
    topPadding: 40
    spacing: 12

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 80
        height: 80
        radius: 40
        color: AppContext.theme.accentTint

        Icon {
            anchors.centerIn: parent
            name: prompt.icon
            size: 38
            color: AppContext.theme.primary
        }
    }
    KavriText {
        width: prompt.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: prompt.title
        font.pixelSize: 18
        font.bold: true
    }
    KavriText {
        width: prompt.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: prompt.subtitle
        color: AppContext.theme.mutedText
        font.pixelSize: 14
    }
    PrimaryButton {
        objectName: "promptSignUp"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(prompt.width - 32, 320)
        text: "Sign Up for Free"
        onClicked: prompt.action()
    }
    LinkText {
        objectName: "promptLogIn"
        anchors.horizontalCenter: parent.horizontalCenter
        padding: 8
        text: "Already have an account? Log In"
        color: AppContext.theme.primary
        onClicked: prompt.action()
    }
}
