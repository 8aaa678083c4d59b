pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kavri

// The six-digit code sent by SMS: six one-digit boxes, "Verify", and a new code after a countdown.
// The same dark page in both themes.
Page {
    id: root
    objectName: "otpScreen"

    required property string phone

    readonly property color accent: AppContext.theme.primary
    readonly property color muted: AppContext.theme.mutedText

    // Puts the keyboard focus in the box the State points at (not while the boxes are disabled).
    function applyFocus() {
        if (screenState.loading)
            return;
        const box = boxes.itemAt(screenState.focusIndex);
        if (box)
            box.forceActiveFocus();
    }

    OtpScreenState {
        id: screenState
        phone: root.phone
    }

    Connections {
        id: focusFollower
        target: screenState
        function onFocusIndexChanged() { root.applyFocus(); }
        function onLoadingChanged() { root.applyFocus(); }
    }

    Component.onCompleted: root.applyFocus()

    // Once more after the navigator has placed the page: it focuses the page's frame on the way.
    Timer {
        interval: 0
        running: true
        onTriggered: root.applyFocus()
    }

    background: Rectangle {
        color: AppContext.theme.darkPage
    }

    header: Rectangle {
        id: topBar
        objectName: "otpTopBar"
        height: 56
        color: AppContext.theme.darkPage

        IconButton {
            id: backButton
            objectName: "otpBack"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 4
            // The 48 square of a tool button, so the arrow stays where it was.
            padding: 14
            name: "arrow_back_ios_new"
            size: 20
            color: AppContext.theme.onDark
            Accessible.name: "Back"
            readonly property bool backControl: true
            // The router keeps the last page, so with nothing below this does nothing.
            onClicked: AppContext.router.pop()
        }
    }

    Column {
        id: content
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.right: parent.right
        anchors.rightMargin: 24

        KavriText {
            id: title
            objectName: "otpTitle"
            width: content.width
            text: "Verify your number"
            color: AppContext.theme.onDark
            font.pixelSize: 28
            font.bold: true
            wrapMode: Text.Wrap
        }
        Gap { size: 8 }
        Text {
            id: subtitle
            objectName: "otpSubtitle"
            width: content.width
            textFormat: Text.RichText
            text: "Enter the 6-digit code sent to <span style=\"color: white; font-weight: 600\">"
                  + screenState.maskedPhoneHtml + "</span>"
            color: root.muted
            font.family: AppContext.theme.fontFamily
            font.pixelSize: 15
            lineHeight: 1.5
            wrapMode: Text.Wrap
        }
        Gap { size: 40 }
        Row {
            id: boxRow
            objectName: "otpBoxes"
            width: content.width
            // A code's digits read left to right in every language.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            spacing: Math.max(0, (boxRow.width - 6 * 46) / 5)

            Repeater {
                id: boxes
                model: 6

                TextField {
                    id: box

                    required property int index

                    objectName: "otpBox" + box.index
                    width: 46
                    height: 56
                    padding: 0
                    enabled: !screenState.loading
                    text: screenState.digits[box.index]
                    maximumLength: 1
                    validator: RegularExpressionValidator {
                        regularExpression: /[0-9]/
                    }
                    inputMethodHints: Qt.ImhDigitsOnly
                    horizontalAlignment: TextInput.AlignHCenter
                    verticalAlignment: TextInput.AlignVCenter
                    color: AppContext.theme.onDark
                    font.family: AppContext.theme.fontFamily
                    font.pixelSize: 22
                    font.bold: true
                    background: Rectangle {
                        objectName: "otpBoxFrame" + box.index
                        radius: AppContext.theme.inputRadius
                        color: AppContext.theme.darkField
                        border.width: box.activeFocus ? 2 : 0
                        border.color: root.accent
                    }

                    onTextEdited: screenState.onDigitChanged(box.index, box.text)
                    // The last box is the form's last field: Enter verifies.
                    onAccepted: {
                        if (box.index === boxes.count - 1 && verifyButton.enabled)
                            verifyButton.clicked();
                    }
                    onActiveFocusChanged: {
                        if (box.activeFocus)
                            screenState.focusIndex = box.index;
                    }
                    Keys.onPressed: function(event) {
                        if (event.key === Qt.Key_Backspace && !event.isAutoRepeat)
                            event.accepted = screenState.onKeyDown(box.index);
                    }
                }
            }
        }
        Gap { size: 32 }
        PrimaryButton {
            id: verifyButton
            objectName: "otpVerify"
            width: content.width
            text: "Verify"
            busy: screenState.loading
            // Dimmed as a disabled button while the code is checked.
            busyOpacity: 0.4
            enabled: screenState.canVerify
            onClicked: screenState.verify()
        }
        Gap { size: 24 }
        Item {
            id: resendRow
            width: content.width
            height: 24

            Row {
                id: countdownRow
                objectName: "otpCountdown"
                anchors.centerIn: parent
                visible: screenState.countdown > 0
                // An English sentence keeps its reading order in right-to-left layouts.
                LayoutMirroring.enabled: false

                KavriText {
                    id: countdownLead
                    text: "Resend code in "
                    color: root.muted
                    font.pixelSize: 14
                }
                KavriText {
                    id: countdownSeconds
                    objectName: "otpCountdownSeconds"
                    text: screenState.countdown + "s"
                    color: AppContext.theme.onDark
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
            LinkText {
                id: resendLink
                objectName: "otpResend"
                anchors.centerIn: parent
                visible: screenState.countdown === 0
                text: "Resend code"
                color: root.accent
                onClicked: screenState.resend()
            }
        }
    }
}
