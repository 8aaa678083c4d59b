pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The settings page: the user's header, the grouped rows, then the sign-out (or sign-in) button and,
// signed in, "Delete account". At most 720 wide, centred. Every text, lock and effect is decided by
// SettingsScreenState; the account and support actions are AccountActions'.
Page {
    id: root
    objectName: "settingsScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    AccountActions {
        id: accountActions
        page: root
    }

    header: KavriAppBar {
        title: screenState.title
        scrolledUnder: !scroller.atYBeginning
    }

    Flickable {
        id: scroller
        objectName: "settingsScroller"
        anchors.fill: parent
        clip: true
        contentWidth: scroller.width
        contentHeight: content.height + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            objectName: "settingsColumn"
            width: Math.min(scroller.width, 720) - 32
            x: (scroller.width - content.width) / 2
            y: 16
            spacing: 22

            SettingsHeader {
                width: content.width
                name: screenState.headerName
                subtitle: screenState.headerSubtitle
                photoUrl: screenState.headerPhoto
                letter: screenState.headerLetter
                link: screenState.headerLink
                onClicked: screenState.tapHeader()
            }

            Repeater {
                model: screenState.sections

                SettingsSection {
                    required property SettingsGroup modelData
                    width: content.width
                    group: modelData
                    onTapped: key => screenState.tap(key)
                    onToggled: (key, value) => screenState.toggle(key, value)
                }
            }

            OutlinedButton {
                objectName: "signOutButton"
                visible: screenState.signedIn
                width: content.width
                text: screenState.signOutText
                labelColor: AppContext.theme.error
                borderColor: AppContext.theme.error
                contentItem: Item {
                    implicitHeight: 20

                    Row {
                        anchors.centerIn: parent
                        spacing: 10

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "logout"
                            size: 20
                            color: AppContext.theme.error
                        }
                        KavriText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: screenState.signOutText
                            color: AppContext.theme.error
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                    }
                }
                onClicked: screenState.signOutOrIn()
            }
            PrimaryButton {
                id: signInButton
                objectName: "signInButton"
                visible: !screenState.signedIn
                width: content.width
                text: screenState.signInText
                onClicked: screenState.signOutOrIn()
                contentItem: Item {
                    implicitHeight: 20

                    Row {
                        anchors.centerIn: parent
                        spacing: 10

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "login"
                            size: 20
                            color: AppContext.theme.buttonText
                        }
                        KavriText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: signInButton.text
                            color: AppContext.theme.buttonText
                            font: signInButton.font
                        }
                    }
                }
            }
            AbstractButton {
                id: deleteButton
                objectName: "deleteAccountButton"
                visible: screenState.signedIn
                anchors.horizontalCenter: parent.horizontalCenter
                implicitHeight: 44
                implicitWidth: deleteRow.implicitWidth + 24
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Delete account"
                onClicked: screenState.deleteAccount()
                background: Rectangle {
                    radius: 8
                    color: deleteButton.hovered ? AppContext.theme.surfaceVariant : "transparent"

                    FocusRing {
                        shown: deleteButton.visualFocus
                        radius: 10
                    }
                }
                Item {
                    anchors.fill: parent

                    Row {
                        id: deleteRow
                        anchors.centerIn: parent
                        spacing: 6

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "delete_outline"
                            size: 20
                            color: AppContext.theme.error
                        }
                        KavriText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Delete account"
                            color: AppContext.theme.error
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }

    // Declared last, so it completes first (objects complete in the reverse order of their making):
    // the rows are then built with their texts, not built empty and filled in a moment later.
    SettingsScreenState {
        id: screenState
        page: root
        actions: accountActions
    }
}
