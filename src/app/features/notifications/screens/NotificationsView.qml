pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kavri

// The notification list: placeholders while it loads, the failure, the empty view, or one row per
// notification (newest first) that can be pulled to refresh. A row's tap marks it read and opens
// what it is about; its close mark deletes it.
Item {
    id: root
    objectName: "notificationsView"

    readonly property bool dark: AppContext.dark
    readonly property alias viewState: viewState
    // Whether the list is scrolled under the page's app bar.
    readonly property bool scrolled: list.contentY > list.originY

    function markAllAsRead() { viewState.markAllAsRead(); }

    NotificationsViewState {
        id: viewState
    }

    // Loading: eight rows shaped like notifications.
    Column {
        objectName: "notificationShimmer"
        visible: viewState.phase === "loading"
        anchors.fill: parent
        topPadding: 8

        Repeater {
            model: 8

            Item {
                width: root.width
                height: 72

                Shimmer {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    radius: 12
                }
                Shimmer {
                    anchors.left: parent.left
                    anchors.leftMargin: 72
                    y: 18
                    width: 150
                    height: 14
                    radius: 4
                }
                Shimmer {
                    anchors.left: parent.left
                    anchors.leftMargin: 72
                    y: 40
                    width: root.width - 72 - 16
                    height: 12
                    radius: 4
                }
            }
        }
    }

    KavriText {
        id: notificationsError
        objectName: "notificationsError"
        visible: viewState.phase === "error"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: viewState.errorText

        ReloadShortcut {
            enabled: notificationsError.visible
            onActivated: viewState.refresh()
        }
    }

    Column {
        objectName: "notificationsEmpty"
        visible: viewState.phase === "empty"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            radius: 40
            color: AppContext.theme.accentTint

            Icon {
                anchors.centerIn: parent
                name: "notifications_none"
                size: 36
                color: AppContext.theme.primary
            }
        }
        KavriText {
            objectName: "notificationsEmptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "No notifications yet"
            color: root.dark ? AppContext.theme.onDark : AppContext.theme.text
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        KavriText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "You'll get notified about orders, messages, and more"
            color: AppContext.theme.mutedText
            font.pixelSize: 13
        }
    }

    PullToRefresh {
        objectName: "notificationsRefresh"
        visible: viewState.phase === "list"
        anchors.fill: parent
        onRefresh: viewState.refresh()

        ListView {
            id: list
            objectName: "notificationsList"
            anchors.fill: parent
            clip: true
            model: viewState.notifications
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: NotificationTile {
                width: list.width
                dark: root.dark
                owner: viewState
            }
        }
    }

    // One notification: the type's icon, title (with a dot while unread), body and age, and the
    // close mark.
    component NotificationTile: AbstractButton {
        id: tile

        required property var record
        required property int index
        property bool dark
        property NotificationsViewState owner
        readonly property color kind: tile.owner.colorFor(tile.record.type)

        objectName: "notificationTile"
        implicitHeight: Math.max(76, content.implicitHeight + 24)
        padding: 0
        focusPolicy: Qt.StrongFocus
        Accessible.name: UserText.shown(tile.record.title ?? "Notification")
        onClicked: tile.owner.open(tile.record)
        Keys.onReturnPressed: tile.clicked()
        Keys.onEnterPressed: tile.clicked()

        background: Rectangle {
            objectName: "notificationBackground"
            color: tile.record.isRead ? "transparent"
                                      : tile.dark ? Qt.alpha(AppContext.theme.darkField, 0.5)
                                                  : Qt.alpha(AppContext.theme.primary, 0.05)

            Rectangle {
                // Thin divider 16 in from both sides, under every row but the first.
                visible: tile.index > 0
                x: 16
                width: parent.width - 32
                height: 1
                color: AppContext.theme.divider
            }
            FocusRing {
                shown: tile.visualFocus
                radius: 4
            }
        }

        Item {
            anchors.fill: parent

            Rectangle {
                objectName: "notificationIconBox"
                anchors.left: parent.left
                anchors.leftMargin: 16
                y: 12
                width: 44
                height: 44
                radius: 12
                color: Qt.alpha(tile.kind, 0.12)

                Icon {
                    objectName: "notificationIcon"
                    anchors.centerIn: parent
                    name: tile.owner.iconFor(tile.record.type)
                    size: 20
                    color: tile.kind
                }
            }

            StartColumn {
                id: content
                anchors.left: parent.left
                anchors.leftMargin: 72
                y: 12
                width: tile.width - 72 - 16 - 28 - 12
                spacing: 3

                Row {
                    width: parent.width
                    spacing: 6

                    KavriText {
                        objectName: "notificationTitle"
                        width: Math.min(implicitWidth, parent.width - (dot.visible ? 14 : 0))
                        userText: tile.record.title ?? "Notification"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: tile.dark ? AppContext.theme.onDark : AppContext.theme.text
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Rectangle {
                        id: dot
                        objectName: "notificationDot"
                        visible: !tile.record.isRead
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: AppContext.theme.primary
                    }
                }
                KavriText {
                    objectName: "notificationBody"
                    width: parent.width
                    userText: tile.record.body ?? ""
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    color: AppContext.theme.mutedText
                    font.pixelSize: 13
                }
                KavriText {
                    objectName: "notificationTime"
                    text: TimeAgo.of(tile.record.createdAt)
                    color: AppContext.theme.mutedText
                    font.pixelSize: 11
                }
            }

            AbstractButton {
                id: close
                objectName: "notificationDelete"
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 12
                width: 28
                height: 28
                Accessible.name: "Delete notification"
                onClicked: tile.owner.remove(tile.record.notificationId)
                background: Rectangle {
                    radius: 8
                    color: tile.dark ? AppContext.theme.darkField : AppContext.theme.divider

                    FocusRing {
                        shown: close.visualFocus
                        radius: 11
                    }
                }
                contentItem: Icon {
                    name: "close"
                    size: 14
                    color: AppContext.theme.mutedText
                }
            }
        }
    }
}
