import QtQuick
import QtQuick.Controls
import Kavri

// The sheet that tells the user a feature is not open yet. Opened through ComingSoon.showComingSoon,
// which sets the page it belongs to as its parent and the sentence to show. The popup covers the page;
// the panel slides up from the page's bottom edge.
Popup {
    id: sheet
    objectName: "comingSoonSheet"

    property string message
    // How far the panel is up (0 hidden, 1 shown) and how far a drag has pulled it down.
    property real shown: 0
    property real dragOffset: 0
    readonly property appTheme theme: AppContext.theme

    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 0
    y: 0
    width: sheet.parent ? sheet.parent.width : 0
    height: sheet.parent ? sheet.parent.height : 0
    padding: 0
    background: Item {}

    enter: Transition {
        NumberAnimation { target: sheet; property: "shown"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { target: sheet; property: "shown"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    // A tap on the page above the panel closes the sheet.
    MouseArea {
        objectName: "comingSoonOutside"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: panel.top
        onClicked: sheet.close()
    }

    Rectangle {
        id: panel
        objectName: "comingSoonPanel"
        width: sheet.width
        height: content.implicitHeight + 2 * 24
        y: sheet.height - panel.height * sheet.shown + sheet.dragOffset
        color: sheet.theme.surface
        radius: 20

        // Only the top corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: panel.radius
            color: panel.color
        }

        // A drag down pulls the panel; far enough, it closes the sheet, otherwise it springs back.
        DragHandler {
            id: drag
            target: null
            xAxis.enabled: false
            onTranslationChanged: sheet.dragOffset = drag.active ? Math.max(0, drag.translation.y) : 0
            onActiveChanged: {
                if (!drag.active) {
                    if (sheet.dragOffset > panel.height * 0.25)
                        sheet.close();
                    else
                        sheet.dragOffset = 0;
                }
            }
        }

        Column {
            id: content
            x: 24
            y: 24
            width: panel.width - 2 * 24
            spacing: 0

            Rectangle {
                objectName: "comingSoonBadge"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 60
                height: 60
                radius: 30
                color: Qt.rgba(0x7C / 255, 0x3A / 255, 0xED / 255, 0.12)

                Icon {
                    objectName: "comingSoonIcon"
                    anchors.centerIn: parent
                    name: "rocket_launch"
                    size: 30
                    color: "#7C3AED"
                }
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "comingSoonTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Opening soon"
                color: sheet.theme.text
                font.family: sheet.theme.fontFamily
                font.pixelSize: 19
                font.weight: Font.ExtraBold
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "comingSoonMessage"
                width: content.width
                text: sheet.message
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#9CA3AF"
                font.family: sheet.theme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.5
            }
            Item { width: 1; height: 20 }
            Button {
                id: gotIt
                objectName: "comingSoonGotIt"
                width: content.width
                height: Math.max(50, gotIt.implicitHeight)
                topInset: 0
                bottomInset: 0
                text: "Got it"
                onClicked: sheet.close()
                background: Rectangle {
                    radius: 12
                    color: sheet.theme.buttonBackground
                }
                contentItem: Text {
                    text: gotIt.text
                    color: sheet.theme.buttonText
                    font.family: sheet.theme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
