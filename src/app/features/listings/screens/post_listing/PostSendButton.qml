import QtQuick
import QtQuick.Controls
import Kavri

// Posts the form; a spinner while it is sent.
Button {
    id: sendButton

    required property PostListingScreenState screenState

    objectName: "sendButton"
    height: 54
    topInset: 0
    bottomInset: 0
    enabled: sendButton.screenState.canPost
    text: "Post for Free"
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
            objectName: "sendLabel"
            anchors.centerIn: parent
            visible: !sendButton.screenState.submitting
            text: sendButton.text
            color: AppContext.theme.buttonText
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        Spinner {
            objectName: "sendSpinner"
            anchors.centerIn: parent
            visible: sendButton.screenState.submitting
            color: AppContext.theme.buttonText
            size: 22
            stroke: 2
        }
    }
}
