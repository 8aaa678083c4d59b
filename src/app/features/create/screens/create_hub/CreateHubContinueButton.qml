pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// "Continue" of the offerings question, with a spinner while the choice is saved.
Button {
    id: continueButton

    required property CreateHubScreenState screenState
    readonly property bool busy: continueButton.screenState.selector !== null && continueButton.screenState.selector.saving

    objectName: "continueButton"
    height: 52
    topInset: 0
    bottomInset: 0
    enabled: continueButton.screenState.selector !== null && continueButton.screenState.selector.canContinue
    text: "Continue"
    font.family: AppContext.theme.fontFamily
    font.pixelSize: 16
    font.weight: Font.Bold
    font.capitalization: Font.MixedCase
    onClicked: continueButton.screenState.selector.submit()
    Keys.onReturnPressed: continueButton.clicked()
    Keys.onEnterPressed: continueButton.clicked()

    background: Rectangle {
        radius: AppContext.theme.buttonRadius
        color: continueButton.enabled ? AppContext.theme.buttonBackground
                                      : Qt.alpha(AppContext.theme.buttonBackground, 0.35)

        FocusRing {
            shown: continueButton.visualFocus
            radius: AppContext.theme.buttonRadius + 3
        }
    }
    contentItem: Item {
        implicitHeight: 20

        Text {
            objectName: "continueLabel"
            anchors.centerIn: parent
            visible: !continueButton.busy
            text: continueButton.text
            textFormat: Text.PlainText
            color: AppContext.theme.buttonText
            font: continueButton.font
        }
        Spinner {
            objectName: "continueSpinner"
            anchors.centerIn: parent
            visible: continueButton.busy
            color: AppContext.theme.buttonText
            size: 20
            stroke: 2
        }
    }
}
