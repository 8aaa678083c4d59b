pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kavri

// One conversation: the other user in the bar (with "typing..."), the messages oldest first with day
// separators, a typing bubble and the input bar.
Page {
    id: root
    objectName: "chatScreen"

    required property string conversationId
    property string otherUserId: ""
    property string otherUserName: "User"
    property string otherUserPhoto: ""

    ChatScreenState {
        id: screenState
        conversationId: root.conversationId
        otherUserId: root.otherUserId
        otherUserName: root.otherUserName
        otherUserPhoto: root.otherUserPhoto
    }

    Connections {
        target: screenState
        function onScrollToEndRequested() { scroller.request(); }
        function onInputTextChanged() {
            if (field.text !== screenState.inputText)
                field.text = screenState.inputText;
        }
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    header: Rectangle {
        id: bar
        objectName: "chatAppBar"
        implicitHeight: 56
        color: AppContext.theme.appBarBackground

        ToolButton {
            id: backButton
            objectName: "chatBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            Accessible.name: "Back"
            readonly property bool backControl: true
            contentItem: Icon {
                name: "arrow_back"
                size: 24
                color: AppContext.theme.appBarForeground
            }
            onClicked: AppContext.router.pop()
        }

        Item {
            id: titleArea
            objectName: "chatTitle"
            anchors.left: backButton.right
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            height: 48
            Accessible.role: Accessible.Button
            Accessible.name: screenState.otherUserName

            TapHandler {
                onTapped: screenState.openProfile()
            }

            Row {
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                Item {
                    objectName: "chatAvatar"
                    width: 36
                    height: 36
                    anchors.verticalCenter: parent.verticalCenter

                    NetworkImage {
                        objectName: "chatAvatarPhoto"
                        anchors.fill: parent
                        visible: screenState.otherUserPhoto !== ""
                        source: screenState.otherUserPhoto
                        radius: 18
                        avatar: true
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: screenState.otherUserPhoto === ""
                        radius: 18
                        color: AppContext.theme.accentTint

                        KavriText {
                            objectName: "chatAvatarInitial"
                            anchors.centerIn: parent
                            text: screenState.avatarInitial
                            color: AppContext.theme.primary
                            font.pixelSize: 16
                            font.bold: true
                        }
                    }
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: titleArea.width - 4 - 36 - 10

                    KavriText {
                        objectName: "chatName"
                        width: parent.width
                        userText: screenState.otherUserName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: AppContext.theme.appBarForeground
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                    KavriText {
                        objectName: "chatTypingLine"
                        visible: screenState.typing
                        text: "typing..."
                        color: AppContext.theme.primary
                        font.pixelSize: 12
                        font.italic: true
                    }
                }
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.bottom
            height: 1
            visible: list.contentY > list.originY
            color: AppContext.theme.appBarHairline
        }
    }

    Item {
        id: area
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: typingRow.top

        Spinner {
            objectName: "chatLoading"
            anchors.centerIn: parent
            visible: screenState.loading
            size: 32
            stroke: 3
        }

        KavriText {
            objectName: "chatError"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: screenState.errorText !== ""
            text: screenState.errorText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Column {
            objectName: "chatEmpty"
            anchors.centerIn: parent
            visible: screenState.empty
            spacing: 12

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "chat_bubble_outline"
                size: 56
                color: AppContext.theme.mutedText
            }
            KavriText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Start the conversation!"
                color: AppContext.theme.mutedText
                font.pixelSize: 15
            }
        }

        ListView {
            id: list
            objectName: "chatList"
            anchors.fill: parent
            visible: !screenState.loading && screenState.errorText === "" && !screenState.empty
            clip: true
            model: screenState.messages
            topMargin: 12
            bottomMargin: 12
            spacing: 4
            // Bubbles and their pictures stay built while they scroll out of sight.
            cacheBuffer: 4000
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: MessageEntry {
                width: list.width
                listWidth: list.width
                page: root
                chat: screenState
            }

            NumberAnimation {
                id: scrollAnimation
                target: list
                property: "contentY"
                duration: 300
                easing.type: Easing.OutCubic
                onFinished: list.positionViewAtEnd()
            }
        }

        // Scrolls to the end once the next frame has been drawn.
        Timer {
            id: scroller
            interval: 16
            function request() { scroller.restart(); }
            onTriggered: {
                if (!list.visible || list.count === 0)
                    return;
                const end = Math.max(list.originY - list.topMargin,
                                     list.originY + list.contentHeight + list.bottomMargin - list.height);
                scrollAnimation.stop();
                scrollAnimation.from = list.contentY;
                scrollAnimation.to = end;
                scrollAnimation.start();
            }
        }
    }

    Item {
        id: typingRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: inputBar.top
        height: screenState.typing ? typingBubble.height + 8 : 0
        visible: screenState.typing

        TypingBubble {
            id: typingBubble
            objectName: "chatTypingBubble"
            x: AppContext.rightToLeft ? parent.width - width - 12 : 12
            running: screenState.typing
        }
    }

    Rectangle {
        id: inputBar
        objectName: "chatInputBar"
        BottomActionBar.marked: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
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
                enabled: !screenState.uploading
                onClicked: screenState.pickAndSendImage()
                background: Rectangle {
                    radius: 10
                    color: AppContext.theme.pageBackground
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        visible: !screenState.uploading
                        name: "image"
                        size: 22
                        color: AppContext.theme.mutedText
                    }
                    Spinner {
                        objectName: "chatUploading"
                        anchors.centerIn: parent
                        visible: screenState.uploading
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
                        onTextChanged: screenState.inputText = field.text
                        // Enter sends; Shift+Enter starts a new line.
                        Keys.onPressed: function(event) {
                            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                    && !(event.modifiers & Qt.ShiftModifier)) {
                                event.accepted = true;
                                screenState.send();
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
                onClicked: screenState.send()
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

    Component.onCompleted: field.forceActiveFocus()

    // One message with the day separator above it and its time (and receipt) below.
    component MessageEntry: Column {
        id: entry

        required property int index
        required property string messageId
        required property string content
        required property bool own
        required property bool isImage
        required property string attachmentPath
        required property bool padded
        required property string status
        required property string separator
        required property string time
        required property string receipt
        required property real listWidth
        required property Item page
        required property ChatScreenState chat

        objectName: "chatEntry_" + entry.messageId
        spacing: 2

        Item {
            objectName: "chatSeparator"
            visible: entry.separator !== ""
            width: entry.width
            height: entry.separator !== "" ? 32 : 0

            Rectangle {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: separatorLabel.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                height: 1
                color: AppContext.theme.divider
            }
            KavriText {
                id: separatorLabel
                objectName: "chatSeparatorLabel"
                anchors.centerIn: parent
                text: entry.separator
                color: AppContext.theme.mutedText
                font.pixelSize: 11
            }
            Rectangle {
                anchors.left: separatorLabel.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                height: 1
                color: AppContext.theme.divider
            }
        }

        Item {
            width: entry.width
            height: bubble.height

            Rectangle {
                id: bubble
                objectName: "chatBubble"
                readonly property real maxWidth: entry.listWidth * 0.72
                readonly property bool picture: entry.isImage
                // Own messages at the end side, the other's at the start (mirrored right to left).
                x: entry.own !== AppContext.rightToLeft ? parent.width - width - 12 : 12
                width: bubble.picture ? 220 : Math.min(bodyText.implicitWidth + bubble.hPad * 2, bubble.maxWidth)
                height: bubble.picture ? 160 : bodyText.height + bubble.vPad * 2
                readonly property real hPad: entry.padded ? 14 : 0
                readonly property real vPad: entry.padded ? 10 : 0
                radius: 16
                color: entry.own ? AppContext.theme.primary : AppContext.theme.card
                border.width: entry.own || AppContext.dark ? 0 : 1
                border.color: AppContext.theme.divider

                // The lower corner on the sender's side is nearly square.
                Rectangle {
                    width: 16
                    height: 16
                    visible: !bubble.picture
                    x: entry.own !== AppContext.rightToLeft ? bubble.width - width : 0
                    y: bubble.height - height
                    radius: 4
                    color: bubble.color
                }

                KavriText {
                    id: bodyText
                    objectName: "chatBubbleText"
                    visible: !bubble.picture
                    x: bubble.hPad
                    y: bubble.vPad
                    width: Math.min(implicitWidth, bubble.maxWidth - bubble.hPad * 2)
                    userText: entry.content
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    lineHeight: 1.4
                    color: entry.own ? AppContext.theme.onPrimary : AppContext.theme.text
                }

                // Resolves its link only for a picture message.
                ChatImage {
                    visible: bubble.picture
                    anchors.fill: parent
                    path: entry.isImage ? entry.attachmentPath : ""
                }

                MouseArea {
                    objectName: "chatBubbleArea"
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onPressAndHold: entry.chat.showDeleteMenu(entry.messageId, entry.page)
                    onClicked: function(mouse) {
                        if (mouse.button === Qt.RightButton)
                            entry.chat.showDeleteMenu(entry.messageId, entry.page);
                    }
                }
            }
        }

        Item {
            width: entry.width
            height: metaRow.height

            Row {
                id: metaRow
                objectName: "chatMeta"
                x: entry.own !== AppContext.rightToLeft ? parent.width - width - 14 : 14
                spacing: 4

                KavriText {
                    objectName: "chatTime"
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.time
                    color: AppContext.theme.mutedText
                    font.pixelSize: 10
                }
                Icon {
                    objectName: "chatStatusIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: entry.own
                    name: entry.status === "read" || entry.status === "delivered" ? "done_all" : "done"
                    size: 14
                    color: entry.status === "read" ? AppContext.theme.primary : AppContext.theme.mutedText
                }
                KavriText {
                    objectName: "chatReceipt"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: entry.receipt !== ""
                    text: entry.receipt
                    color: entry.status === "read" ? AppContext.theme.primary : AppContext.theme.mutedText
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
            }
        }
        Item {
            width: 1
            height: 4
        }
    }

    // A chat picture through a signed link: a spinner while the link is made, a grey box with a
    // broken-picture icon when it cannot be made or loaded.
    component ChatImage: Item {
        id: chatImage
        required property string path
        objectName: "chatImage"
        width: 220
        height: 160

        ChatImageState {
            id: link
            path: chatImage.path
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: AppContext.theme.shimmerBase
            visible: link.link === "" || picture.status !== RemoteImage.Ready

            Spinner {
                anchors.centerIn: parent
                visible: link.link === "" && !link.failed
                size: 22
            }
            Icon {
                objectName: "chatImageBroken"
                anchors.centerIn: parent
                visible: link.failed || picture.status === RemoteImage.Error
                name: "broken_image"
                size: 32
                color: AppContext.theme.mutedText
            }
        }
        NetworkImage {
            id: picture
            objectName: "chatImagePicture"
            anchors.fill: parent
            visible: link.link !== ""
            source: link.link
            radius: 16
        }
    }

    // Three dots that brighten one after the other.
    component TypingBubble: Rectangle {
        id: typing
        property bool running: false
        width: dots.width + 28
        height: 34
        radius: 16
        color: AppContext.theme.card

        Rectangle {
            width: 16
            height: 16
            x: AppContext.rightToLeft ? typing.width - width : 0
            y: typing.height - height
            radius: 4
            color: typing.color
        }

        Row {
            id: dots
            anchors.centerIn: parent
            spacing: 4

            Repeater {
                model: 3

                Rectangle {
                    id: dot
                    required property int index
                    objectName: "typingDot" + dot.index
                    property real value: 0
                    width: 7
                    height: 7
                    radius: 3.5
                    color: AppContext.theme.mutedText
                    opacity: 0.4 + 0.6 * dot.value

                    // The delay comes once, so the three keep one period and stay 150 ms apart.
                    SequentialAnimation {
                        running: typing.running
                        PauseAnimation { duration: dot.index * 150 }
                        SequentialAnimation {
                            loops: Animation.Infinite
                            NumberAnimation { target: dot; property: "value"; from: 0; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                            NumberAnimation { target: dot; property: "value"; from: 1; to: 0; duration: 600; easing.type: Easing.InOutQuad }
                        }
                    }
                }
            }
        }
    }
}
