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
        function onScrollToEndRequested() { area.scrollToEnd(); }
        function onInputTextChanged() {
            if (inputBar.field.text !== screenState.inputText)
                inputBar.field.text = screenState.inputText;
        }
    }

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    header: ChatAppBar {
        screenState: screenState
        view: area.view
    }

    ChatMessageArea {
        id: area
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: typingRow.top
        screenState: screenState
        page: root
    }

    Item {
        id: typingRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: inputBar.top
        height: screenState.typing ? typingBubble.height + 8 : 0
        visible: screenState.typing

        ChatTypingBubble {
            id: typingBubble
            objectName: "chatTypingBubble"
            x: AppContext.rightToLeft ? parent.width - width - 12 : 12
            running: screenState.typing
        }
    }

    ChatInputBar {
        id: inputBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        screenState: screenState
    }

    Component.onCompleted: inputBar.field.forceActiveFocus()
}
