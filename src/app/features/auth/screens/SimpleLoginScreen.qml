import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Kavri

// The sign-in page: e-mail sign-in or sign-up, Google in the browser, the reset mail and the guest
// entry. What happens on each action is decided by SimpleLoginScreenState.
Page {
    id: root
    objectName: "simpleLoginScreen"

    readonly property color accent: "#7C3AED"
    readonly property color muted: "#9CA3AF"
    readonly property color strongText: AppContext.theme.text

    background: Rectangle {
        color: AppContext.dark ? "#0A0A0A" : "#FFFFFF"
    }

    SimpleLoginScreenState {
        id: screenState
    }

    // Google's four-colour G, drawn on a 48 by 48 grid and scaled to the box width.
    component GoogleMark: Item {
        id: mark

        implicitWidth: 20
        implicitHeight: 20

        Shape {
            width: 48
            height: 48
            transform: Scale {
                xScale: mark.width / 48
                yScale: mark.width / 48
            }

            ShapePath {
                fillColor: "#4285F4"
                strokeColor: "transparent"
                PathSvg {
                    path: "M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 6c4.51-4.18 7.09-10.36 7.09-17.65z"
                }
            }
            ShapePath {
                fillColor: "#34A853"
                strokeColor: "transparent"
                PathSvg {
                    path: "M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 0-11.57-4.22-13.47-9.91l-7.98 6.19C6.51 42.62 14.62 48 24 48z"
                }
            }
            ShapePath {
                fillColor: "#FBBC05"
                strokeColor: "transparent"
                PathSvg {
                    path: "M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 3.88.92 7.54 2.56 10.78l7.97-6.19z"
                }
            }
            ShapePath {
                fillColor: "#EA4335"
                strokeColor: "transparent"
                PathSvg {
                    path: "M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 13.22l7.98 6.19C12.43 13.72 17.74 9.5 24 9.5z"
                }
            }
        }
    }

    // An accent text that acts on a tap.
    component LinkText: Text {
        id: link

        signal activated()

        color: "#7C3AED"
        font.weight: Font.DemiBold

        TapHandler {
            onTapped: link.activated()
        }
    }

    Flickable {
        id: scroller
        objectName: "loginScroller"

        anchors.fill: parent
        contentWidth: scroller.width
        contentHeight: content.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content

            x: 24
            y: 24
            width: scroller.width - 48

            KavriLogo {
                objectName: "logo"
                anchors.horizontalCenter: parent.horizontalCenter
                size: 64
                showWordmark: true
            }

            Item { width: 1; height: 24 }

            Text {
                objectName: "loginTitle"
                width: content.width
                horizontalAlignment: Text.AlignHCenter
                text: screenState.title
                color: root.strongText
                font.pixelSize: 26
                font.bold: true
                wrapMode: Text.Wrap
            }

            Item { width: 1; height: 8 }

            Text {
                objectName: "loginSubtitle"
                width: content.width
                horizontalAlignment: Text.AlignHCenter
                text: screenState.subtitle
                color: root.muted
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }

            Item { width: 1; height: 32 }

            Button {
                id: googleButton
                objectName: "googleButton"

                width: content.width
                height: 52
                topInset: 0
                bottomInset: 0
                background: Rectangle {
                    radius: 12
                    color: "transparent"
                    border.width: 1
                    border.color: AppContext.dark ? "#4B5563" : "#E5E7EB"
                }
                contentItem: Item {
                    implicitHeight: 20

                    Row {
                        anchors.centerIn: parent
                        spacing: 12

                        GoogleMark {
                            objectName: "googleMark"
                            width: 20
                            height: 20
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Continue with Google"
                            color: "#4B5563"
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                    }
                }
                onClicked: screenState.signInWithGoogle()
            }

            Item { width: 1; height: 24 }

            Item {
                width: content.width
                height: dividerText.implicitHeight

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: dividerText.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    height: 1
                    color: AppContext.dark ? "#374151" : "#E5E7EB"
                }
                Text {
                    id: dividerText
                    anchors.centerIn: parent
                    text: "or continue with email"
                    color: root.muted
                    font.pixelSize: 12
                }
                Rectangle {
                    anchors.left: dividerText.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 1
                    color: AppContext.dark ? "#374151" : "#E5E7EB"
                }
            }

            Item { width: 1; height: 24 }

            KavriTextField {
                id: emailField
                objectName: "emailField"

                width: content.width
                iconName: "mail_outline"
                placeholderText: "Email address"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: screenState.email
                onTextEdited: screenState.email = emailField.text
            }

            Item { width: 1; height: 16 }

            KavriTextField {
                id: passwordField
                objectName: "passwordField"

                width: content.width
                rightPadding: 48
                iconName: "lock_outline"
                placeholderText: "Password (min 6 characters)"
                echoMode: screenState.showPassword ? TextInput.Normal : TextInput.Password
                text: screenState.password
                onTextEdited: screenState.password = passwordField.text

                Icon {
                    objectName: "passwordVisibilityToggle"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: screenState.showPassword ? "visibility" : "visibility_off"
                    size: 22
                    color: "#9CA3AF"

                    TapHandler {
                        onTapped: screenState.togglePasswordVisibility()
                    }
                }
            }

            Item {
                width: content.width
                height: 40
                visible: !screenState.signUp

                LinkText {
                    objectName: "forgotPasswordLink"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Forgot password?"
                    font.pixelSize: 13
                    onActivated: resetDialog.open()
                }
            }

            Item { width: 1; height: 16; visible: screenState.signUp }

            Button {
                id: submitButton
                objectName: "submitButton"

                width: content.width
                height: 52
                topInset: 0
                bottomInset: 0
                enabled: !screenState.busy
                background: Rectangle {
                    radius: 12
                    color: root.accent
                    opacity: submitButton.enabled ? 1 : 0.7
                }
                contentItem: Item {
                    implicitHeight: 20

                    Text {
                        objectName: "submitLabel"
                        anchors.centerIn: parent
                        visible: !screenState.busy
                        text: screenState.submitLabel
                        color: "#FFFFFF"
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Spinner {
                        objectName: "submitSpinner"
                        anchors.centerIn: parent
                        visible: screenState.busy
                        color: "#FFFFFF"
                        size: 20
                        stroke: 2
                    }
                }
                onClicked: screenState.submit()
            }

            Item { width: 1; height: 20 }

            Row {
                width: content.width
                spacing: 10

                CheckBox {
                    id: termsBox
                    objectName: "termsCheckbox"

                    width: 24
                    height: 24
                    padding: 0
                    checked: screenState.agreedToTerms
                    onToggled: screenState.agreedToTerms = termsBox.checked
                    indicator: Rectangle {
                        width: 24
                        height: 24
                        radius: 6
                        color: termsBox.checked ? root.accent : "transparent"
                        border.width: termsBox.checked ? 0 : 1.5
                        border.color: root.muted

                        Icon {
                            anchors.centerIn: parent
                            visible: termsBox.checked
                            name: "check"
                            size: 18
                            color: "#FFFFFF"
                        }
                    }
                    contentItem: Item {}
                }

                Flow {
                    width: content.width - 34
                    anchors.verticalCenter: parent.verticalCenter
                    // An English sentence keeps its reading order in right-to-left layouts.
                    LayoutMirroring.enabled: false

                    Text {
                        text: "I agree to KAVRI's "
                        color: root.muted
                        font.pixelSize: 13
                    }
                    LinkText {
                        objectName: "termsLink"
                        text: "Terms & Conditions"
                        font.pixelSize: 13
                        font.underline: true
                        onActivated: screenState.openTerms()
                    }
                    Text {
                        text: " and "
                        color: root.muted
                        font.pixelSize: 13
                    }
                    LinkText {
                        objectName: "privacyLink"
                        text: "Privacy Policy"
                        font.pixelSize: 13
                        font.underline: true
                        onActivated: screenState.openPrivacyPolicy()
                    }
                }
            }

            Item { width: 1; height: 20 }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                // An English sentence keeps its reading order in right-to-left layouts.
                LayoutMirroring.enabled: false

                Text {
                    text: screenState.switchPrompt
                    color: root.muted
                    font.pixelSize: 14
                }
                LinkText {
                    objectName: "modeSwitchLink"
                    text: screenState.switchAction
                    font.pixelSize: 14
                    onActivated: screenState.toggleMode()
                }
            }

            Item { width: 1; height: 8 }

            Button {
                id: skipButton
                objectName: "skipButton"

                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                background: Item {}
                contentItem: Text {
                    text: "Skip for now"
                    color: root.muted
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                }
                onClicked: screenState.skip()
            }
        }
    }

    Dialog {
        id: resetDialog
        objectName: "resetDialog"

        parent: root
        modal: true
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 400)
        padding: 24

        background: Rectangle {
            radius: 16
            color: AppContext.dark ? "#1F2937" : "#FFFFFF"
        }

        onAboutToShow: resetField.text = screenState.resetEmail
        onOpened: resetField.forceActiveFocus()

        Column {
            id: resetContent
            width: resetDialog.availableWidth
            spacing: 12

            Text {
                width: resetContent.width
                text: "Reset password"
                color: root.strongText
                font.pixelSize: 17
                font.bold: true
            }
            Text {
                width: resetContent.width
                text: "Enter your email and we'll send you a link to reset your password."
                color: root.muted
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            KavriTextField {
                id: resetField
                objectName: "resetEmailField"

                width: resetContent.width
                iconName: "mail_outline"
                placeholderText: "you@example.com"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            }
            Row {
                anchors.right: resetContent.right
                spacing: 8

                Button {
                    id: cancelButton
                    objectName: "resetCancelButton"

                    flat: true
                    background: Item {}
                    contentItem: Text {
                        text: "Cancel"
                        color: root.muted
                        font.pixelSize: 14
                    }
                    onClicked: resetDialog.close()
                }
                Button {
                    id: sendButton
                    objectName: "resetSendButton"

                    background: Rectangle {
                        radius: 10
                        color: root.accent
                    }
                    contentItem: Text {
                        text: "Send link"
                        color: "#FFFFFF"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    onClicked: {
                        const address = resetField.text;
                        resetDialog.close();
                        screenState.sendPasswordReset(address);
                    }
                }
            }
        }
    }
}
