import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Kavri

// The sign-in page: e-mail sign-in or sign-up, Google in the browser, the reset mail and the guest
// entry. What happens on each action is decided by SimpleLoginScreenState.
Page {
    id: root
    objectName: "simpleLoginScreen"

    background: Rectangle {
        color: AppContext.theme.formBackground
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
                fillColor: AppContext.theme.googleBlue
                strokeColor: "transparent"
                PathSvg {
                    path: "M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 6c4.51-4.18 7.09-10.36 7.09-17.65z"
                }
            }
            ShapePath {
                fillColor: AppContext.theme.googleGreen
                strokeColor: "transparent"
                PathSvg {
                    path: "M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 0-11.57-4.22-13.47-9.91l-7.98 6.19C6.51 42.62 14.62 48 24 48z"
                }
            }
            ShapePath {
                fillColor: AppContext.theme.googleYellow
                strokeColor: "transparent"
                PathSvg {
                    path: "M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 3.88.92 7.54 2.56 10.78l7.97-6.19z"
                }
            }
            ShapePath {
                fillColor: AppContext.theme.googleRed
                strokeColor: "transparent"
                PathSvg {
                    path: "M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 13.22l7.98 6.19C12.43 13.72 17.74 9.5 24 9.5z"
                }
            }
        }
    }

    FormColumn {
        id: form
        objectName: "loginScroller"
        anchors.fill: parent

        KavriLogo {
            objectName: "logo"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 64
            showWordmark: true
        }
        Gap { size: 24 }
        KavriText {
            objectName: "loginTitle"
            width: form.columnWidth
            horizontalAlignment: Text.AlignHCenter
            text: screenState.title
            font.pixelSize: 26
            font.bold: true
            wrapMode: Text.Wrap
        }
        Gap { size: 8 }
        KavriText {
            objectName: "loginSubtitle"
            width: form.columnWidth
            horizontalAlignment: Text.AlignHCenter
            text: screenState.subtitle
            color: AppContext.theme.mutedText
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Gap { size: 32 }
        OutlinedButton {
            objectName: "googleButton"
            width: form.columnWidth
            text: "Continue with Google"
            mark: GoogleMark {
                objectName: "googleMark"
                width: 20
                height: 20
            }
            onClicked: screenState.signInWithGoogle()
        }
        Gap { size: 24 }
        DividerWithText {
            width: form.columnWidth
            text: "or continue with email"
        }
        Gap { size: 24 }
        KavriTextField {
            id: emailField
            objectName: "emailField"

            width: form.columnWidth
            iconName: "mail_outline"
            placeholderText: "Email address"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            text: screenState.email
            onTextEdited: screenState.email = emailField.text
            onAccepted: passwordField.forceActiveFocus()
        }
        Gap { size: 16 }
        KavriTextField {
            id: passwordField
            objectName: "passwordField"

            width: form.columnWidth
            endPadding: 48
            iconName: "lock_outline"
            placeholderText: "Password (min 6 characters)"
            echoMode: screenState.showPassword ? TextInput.Normal : TextInput.Password
            text: screenState.password
            onTextEdited: screenState.password = passwordField.text
            // The form's last field: Enter submits.
            onAccepted: submitButton.clicked()

            IconButton {
                objectName: "passwordVisibilityToggle"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: screenState.showPassword ? "visibility" : "visibility_off"
                Accessible.name: "Show password"
                onClicked: screenState.togglePasswordVisibility()
            }
        }
        Item {
            width: form.columnWidth
            height: 40
            visible: !screenState.signUp

            LinkText {
                objectName: "forgotPasswordLink"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Forgot password?"
                size: 13
                onClicked: screenState.askPasswordReset(root)
            }
        }
        Gap { size: 16; visible: screenState.signUp }
        PrimaryButton {
            id: submitButton
            objectName: "submitButton"

            width: form.columnWidth
            busy: screenState.busy
            busyOpacity: 0.7
            text: screenState.submitLabel
            font.pixelSize: 15
            font.bold: true
            onClicked: screenState.submit()
        }
        Gap { size: 20 }
        CheckRow {
            id: terms
            width: form.columnWidth
            boxObjectName: "termsCheckbox"
            checked: screenState.agreedToTerms
            onToggled: screenState.agreedToTerms = terms.checked
            // An English sentence keeps its reading order in right-to-left layouts.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            KavriText {
                text: "I agree to KAVRI's "
                color: AppContext.theme.mutedText
                font.pixelSize: 13
            }
            LinkText {
                objectName: "termsLink"
                text: "Terms & Conditions"
                size: 13
                underline: true
                onClicked: screenState.openTerms()
            }
            KavriText {
                text: " and "
                color: AppContext.theme.mutedText
                font.pixelSize: 13
            }
            LinkText {
                objectName: "privacyLink"
                text: "Privacy Policy"
                size: 13
                underline: true
                onClicked: screenState.openPrivacyPolicy()
            }
        }
        Gap { size: 20 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            // An English sentence keeps its reading order in right-to-left layouts.
            LayoutMirroring.enabled: false

            KavriText {
                anchors.verticalCenter: parent.verticalCenter
                text: screenState.switchPrompt
                color: AppContext.theme.mutedText
                font.pixelSize: 14
            }
            LinkText {
                objectName: "modeSwitchLink"
                anchors.verticalCenter: parent.verticalCenter
                text: screenState.switchAction
                onClicked: screenState.toggleMode()
            }
        }
        Gap { size: 8 }
        LinkText {
            objectName: "skipButton"
            anchors.horizontalCenter: parent.horizontalCenter
            padding: 8
            text: "Skip for now"
            size: 13
            color: AppContext.theme.mutedText
            font.weight: Font.Normal
            onClicked: screenState.skip()
        }
    }
}
