pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The shop profile editor, opened over the current page like a dialog: the shop's name, description
// and place, its contact details and social accounts. Saving stores every field and closes the page.
Page {
    id: root
    objectName: "editProfilePage"

    // The profile to edit; absent when it had not loaded yet (the form then waits for it).
    property var profile

    EditProfileState {
        id: editState
        profile: root.profile
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    Shortcut {
        sequences: ["Escape"]
        onActivated: editState.close()
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppContext.theme.appBarBackground

        IconButton {
            objectName: "editorClose"
            // Alt+Left and the mouse's back button close the page too.
            readonly property bool backControl: true
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 24
            padding: 12
            color: AppContext.theme.appBarForeground
            Accessible.name: "Close"
            onClicked: editState.close()
        }
        KavriText {
            anchors.left: parent.left
            anchors.leftMargin: 64
            anchors.right: topSave.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Edit Shop Profile"
            elide: Text.ElideRight
            color: AppContext.theme.appBarForeground
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        AbstractButton {
            id: topSave
            objectName: "topSaveButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 72
            height: 40
            enabled: editState.ready && !editState.saving
            focusPolicy: Qt.StrongFocus
            onClicked: editState.save()
            background: FocusRing {
                shown: topSave.visualFocus
                radius: 8
            }
            contentItem: Item {
                KavriText {
                    anchors.centerIn: parent
                    visible: !editState.saving
                    text: "Save"
                    color: AppContext.theme.primary
                    opacity: topSave.enabled ? 1 : 0.4
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Spinner {
                    objectName: "topSaveSpinner"
                    anchors.centerIn: parent
                    visible: editState.saving
                    size: 18
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: scroller.width
        contentHeight: form.height + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 12

            Row {
                objectName: "editorWaiting"
                visible: !editState.ready
                spacing: 8

                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: editState.loadError === ""
                    size: 16
                }
                KavriText {
                    objectName: "editorLoadText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: form.width - 24
                    wrapMode: Text.Wrap
                    text: editState.loadError !== "" ? editState.loadError : "Loading your profile…"
                    color: editState.loadError !== "" ? AppContext.theme.error : AppContext.theme.mutedText
                    font.pixelSize: 13
                }
            }

            SheetSection { title: "Shop / Business" }
            EditCard {
                width: form.width

                Field {
                    key: "shopName"
                    label: "Shop Name"
                    editor: editState
                    width: parent.width
                }
                KavriDivider {}
                Field {
                    key: "bio"
                    label: "Description"
                    lines: 4
                    editor: editState
                    width: parent.width
                }
                KavriDivider {}
                Row {
                    width: parent.width
                    spacing: 12

                    Field {
                        key: "city"
                        label: "City"
                        editor: editState
                        width: (parent.width - 12) / 2
                    }
                    Field {
                        key: "country"
                        label: "Country"
                        editor: editState
                        width: (parent.width - 12) / 2
                    }
                }
            }

            SheetSection { title: "Contact" }
            EditCard {
                width: form.width

                Field {
                    key: "phone"
                    label: "Phone"
                    editor: editState
                    width: parent.width
                }
                KavriDivider {}
                Field {
                    key: "whatsapp"
                    label: "WhatsApp"
                    editor: editState
                    width: parent.width
                }
                KavriDivider {}
                Field {
                    key: "website"
                    label: "Website"
                    editor: editState
                    width: parent.width
                }
            }

            SheetSection { title: "Social Media" }
            KavriText {
                width: form.width
                wrapMode: Text.Wrap
                text: "Link your social platforms to grow your audience"
                color: AppContext.theme.mutedText
                font.pixelSize: 13
            }
            EditCard {
                width: form.width

                Repeater {
                    model: editState.socialFields

                    Column {
                        id: socialCell
                        required property var modelData
                        required property int index
                        width: parent.width
                        spacing: 10

                        SocialField {
                            width: parent.width
                            key: socialCell.modelData.key
                            label: socialCell.modelData.label
                            hint: socialCell.modelData.hint
                            tint: socialCell.modelData.color
                            badge: socialCell.modelData.badge
                            editor: editState
                        }
                        KavriDivider {
                            visible: socialCell.index < 4
                        }
                    }
                }
            }

            PrimaryButton {
                objectName: "saveChangesButton"
                width: form.width
                text: "Save Changes"
                busy: editState.saving
                busyOpacity: 0.4
                enabled: editState.ready && !editState.saving
                onClicked: editState.save()
            }
        }
    }

    component SheetSection: KavriText {
        required property string title
        text: title
        color: AppContext.dark ? AppContext.theme.onDarkMuted : AppContext.theme.bodyText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        topPadding: 8
    }

    component EditCard: Rectangle {
        id: card
        default property alias fields: cardColumn.data
        height: cardColumn.height + 24
        radius: 14
        color: AppContext.dark ? AppContext.theme.darkField : AppContext.theme.card

        Column {
            id: cardColumn
            x: 12
            y: 12
            width: card.width - 24
            spacing: 10
        }
    }

    // A label in small muted grey above a filled field without border.
    component Field: Column {
        id: fieldRoot
        required property string key
        required property string label
        required property EditProfileState editor
        property int lines: 1
        spacing: 6

        KavriText {
            text: fieldRoot.label
            color: AppContext.theme.mutedText
            font.pixelSize: 12
        }
        TextArea {
            id: input
            objectName: "field-" + fieldRoot.key
            horizontalAlignment: TextEdit.AlignLeft
            width: fieldRoot.width
            height: fieldRoot.lines > 1 ? 20 * fieldRoot.lines + 20 : implicitHeight
            enabled: fieldRoot.editor.ready
            wrapMode: fieldRoot.lines > 1 ? TextEdit.Wrap : TextEdit.NoWrap
            textFormat: TextEdit.PlainText
            font.family: AppContext.theme.fontFamily
            font.pixelSize: 15
            color: AppContext.theme.text
            padding: 10
            background: Rectangle {
                radius: 10
                color: AppContext.theme.inputFill
                border.width: input.activeFocus ? 1 : 0
                border.color: AppContext.theme.inputFocusBorder
            }
            Keys.onReturnPressed: event => {
                if (fieldRoot.lines > 1)
                    event.accepted = false;
                else
                    fieldRoot.editor.save();
            }
            Keys.onTabPressed: input.nextItemInFocusChain().forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: input.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            onTextChanged: fieldRoot.editor.setValue(fieldRoot.key, input.text)

            Connections {
                target: fieldRoot.editor
                function onFilled() { input.text = fieldRoot.editor.value(fieldRoot.key); }
            }
            Component.onCompleted: input.text = fieldRoot.editor.value(fieldRoot.key)
        }
    }

    // A tinted badge with a link icon, then a compact field labelled with the platform's name.
    component SocialField: Row {
        id: social
        required property string key
        required property string label
        required property string hint
        required property color tint
        required property color badge
        required property EditProfileState editor
        spacing: 10

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 10
            color: social.badge

            Icon {
                anchors.centerIn: parent
                name: "link"
                size: 20
                color: social.tint
            }
        }
        Column {
            width: social.width - 50
            spacing: 4

            KavriText {
                text: social.label
                color: social.tint
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            TextField {
                id: socialInput
                objectName: "field-" + social.key
                horizontalAlignment: TextInput.AlignLeft
                width: parent.width
                enabled: social.editor.ready
                placeholderText: social.hint
                inputMethodHints: Qt.ImhNoAutoUppercase
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 14
                color: AppContext.theme.text
                padding: 8
                background: Rectangle {
                    radius: 8
                    color: AppContext.theme.inputFill
                    border.width: socialInput.activeFocus ? 1 : 0
                    border.color: AppContext.theme.inputFocusBorder
                }
                onAccepted: social.editor.save()
                onTextChanged: social.editor.setValue(social.key, socialInput.text)

                Connections {
                    target: social.editor
                    function onFilled() { socialInput.text = social.editor.value(social.key); }
                }
                Component.onCompleted: socialInput.text = social.editor.value(social.key)
            }
        }
    }
}
