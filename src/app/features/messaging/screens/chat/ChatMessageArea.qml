pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The messages oldest first, or the spinner, the error or the empty prompt in their place.
Item {
    id: area

    required property ChatScreenState screenState
    required property Item page
    readonly property alias view: list

    function scrollToEnd() { scroller.request(); }

    Spinner {
        objectName: "chatLoading"
        anchors.centerIn: parent
        visible: area.screenState.loading
        size: 32
        stroke: 3
    }

    KavriText {
        objectName: "chatError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: area.screenState.errorText !== ""
        text: area.screenState.errorText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Column {
        objectName: "chatEmpty"
        anchors.centerIn: parent
        visible: area.screenState.empty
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
        visible: !area.screenState.loading && area.screenState.errorText === "" && !area.screenState.empty
        clip: true
        model: area.screenState.messages
        topMargin: 12
        bottomMargin: 12
        spacing: 4
        // Bubbles and their pictures stay built while they scroll out of sight.
        cacheBuffer: 4000
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ChatMessageEntry {
            width: list.width
            listWidth: list.width
            page: area.page
            chat: area.screenState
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
