import QtQuick
import QtQuick.Controls
import Kavri

// Follow or Following, outlined in the accent colour; an empty box on one's own page.
Item {
    id: follow

    required property string followingId

    height: 44

    FollowButtonState {
        id: followState
        followingId: follow.followingId
    }

    AbstractButton {
        id: followButton
        objectName: "followButton"
        anchors.fill: parent
        visible: followState.shown
        focusPolicy: Qt.StrongFocus
        opacity: followState.busy ? 0.6 : 1
        Keys.onReturnPressed: followButton.clicked()
        Keys.onEnterPressed: followButton.clicked()
        onClicked: followState.toggle()
        background: Rectangle {
            radius: AppContext.theme.buttonRadius
            color: "transparent"
            border.width: 1
            border.color: AppContext.theme.primary

            FocusRing {
                shown: followButton.visualFocus
                radius: AppContext.theme.buttonRadius + 3
            }
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: followState.iconName
                    size: 18
                    color: AppContext.theme.primary
                }
                KavriText {
                    objectName: "followLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: followState.label
                    color: AppContext.theme.primary
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
