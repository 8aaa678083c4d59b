pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The picture button, the growing message field and the send button.
Rectangle {
    id: inputBar

    required property ChatScreenState screenState
    readonly property alias field: field

    objectName: "chatInputBar"
    BottomActionBar.marked: true
    height: inputRow.height + 16
    color: AppContext.theme.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: AppContext.theme.divider
    }

    Row {
        id: inputRow
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 16
        spacing: 8

        ItemDelegate {
            id: pictureButton
            objectName: "chatPictureButton"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 2
            width: 36
            height: 36
            padding: 0
            Accessible.name: "Send a picture"
            enabled: !inputBar.screenState.uploading
            onClicked: inputBar.screenState.pickAndSendImage()
            background: Rectangle {
                radius: 10
                color: AppContext.theme.pageBackground
            }
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    visible: !inputBar.screenState.uploading
                    name: "image"
                    size: 22
                    color: AppContext.theme.mutedText
                }
                Spinner {
                    objectName: "chatUploading"
                    anchors.centerIn: parent
                    visible: inputBar.screenState.uploading
                    size: 18
                }
            }
        }

        // The field's inner space is its own padding, so a press anywhere in the box reaches it.
        Rectangle {
            id: fieldBox
            objectName: "chatInputBox"
            width: inputRow.width - pictureButton.width - sendButton.width - 2 * inputRow.spacing
            height: Math.min(field.implicitHeight, field.fourLines)
            radius: 24
            // The page's colour stands apart from the bar's surface in both themes.
            color: AppContext.theme.pageBackground

            ScrollView {
                id: fieldScroll
                anchors.fill: parent
                // Scroll bars take presses along the box's edges even while hidden: the text
                // wraps (no horizontal bar) and the vertical bar only shows the position.
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                ScrollBar.vertical.interactive: false

                TextArea {
                    id: field
                    objectName: "chatInput"
                    horizontalAlignment: TextEdit.AlignLeft
                    readonly property real fourLines: 4 * field.font.pixelSize * 1.4 + field.topPadding + field.bottomPadding
                    placeholderText: "Type a message..."
                    placeholderTextColor: AppContext.theme.mutedText
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.family: AppContext.theme.fontFamily
                    font.pixelSize: 14
                    color: AppContext.theme.text
                    topPadding: 12
                    bottomPadding: 12
                    leftPadding: 14
                    rightPadding: 14
                    background: Item {}
                    onTextChanged: inputBar.screenState.inputText = field.text
                    // Enter sends; Shift+Enter starts a new line.
                    Keys.onPressed: function(event) {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && !(event.modifiers & Qt.ShiftModifier)) {
                            event.accepted = true;
                            inputBar.screenState.send();
                        }
                    }
                }
            }

            // The scrolling view keeps the field clear of the box's top by its padding; a press
            // there (or anywhere the field is not) still focuses it, at the nearest place.
            MouseArea {
                anchors.fill: parent
                z: 1
                cursorShape: Qt.IBeamCursor
                onPressed: function(mouse) {
                    const at = field.mapFromItem(fieldBox, mouse.x, mouse.y);
                    if (at.x >= 0 && at.y >= 0 && at.x < field.width && at.y < field.height) {
                        mouse.accepted = false;
                        return;
                    }
                    field.forceActiveFocus(Qt.MouseFocusReason);
                    field.cursorPosition = field.positionAt(Math.max(0, Math.min(field.width - 1, at.x)),
                                                            Math.max(0, Math.min(field.height - 1, at.y)));
                }
            }
        }

        RoundButton {
            id: sendButton
            objectName: "chatSend"
            anchors.bottom: parent.bottom
            width: 40
            height: 40
            padding: 0
            Accessible.name: "Send"
            onClicked: inputBar.screenState.send()
            background: Rectangle {
                radius: 20
                color: AppContext.theme.primary
            }
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "send"
                    size: 20
                    color: AppContext.theme.onPrimary
                }
            }
        }
    }
}
