import QtQuick
import QtQuick.Controls
import Kavri

// Publishes the property; a spinner while it is sent.
Button {
    id: sendButton

    required property CreatePropertyScreenState screenState

    objectName: "publishPropertyButton"
    height: 54
    topInset: 0
    bottomInset: 0
    enabled: sendButton.screenState.canPublish
    text: "Publish Property"
    onClicked: sendButton.screenState.submit()
    Keys.onReturnPressed: sendButton.screenState.submit()
    Keys.onEnterPressed: sendButton.screenState.submit()
    background: Rectangle {
        radius: AppContext.theme.buttonRadius
        color: AppContext.theme.buttonBackground
        opacity: sendButton.enabled ? 1 : 0.35

        FocusRing {
            shown: sendButton.visualFocus
            radius: AppContext.theme.buttonRadius + 3
        }
    }
    contentItem: Item {
        KavriText {
            objectName: "publishLabel"
            anchors.centerIn: parent
            visible: !sendButton.screenState.submitting
            text: sendButton.text
            color: AppContext.theme.buttonText
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        Spinner {
            objectName: "publishSpinner"
            anchors.centerIn: parent
            visible: sendButton.screenState.submitting
            color: AppContext.theme.buttonText
            size: 22
            stroke: 2
        }
    }
}
