import QtQuick
import QtQuick.Controls
import Kavri

// No campaign under the filter; pulling it loads again.
PullToRefresh {
    id: view

    required property AdsDashboardScreenState screenState

    objectName: "adEmptyRefresh"
    visible: view.screenState.phase === "empty"
    anchors.fill: parent
    onRefresh: view.screenState.refresh()

    Flickable {
        anchors.fill: parent
        contentHeight: height
        boundsBehavior: Flickable.DragOverBounds

        Column {
            objectName: "adEmptyState"
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 12

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88
                height: 88
                radius: 44
                color: AppContext.theme.accentTint

                Icon {
                    anchors.centerIn: parent
                    name: "trending_up"
                    size: 44
                    color: AppContext.theme.primary
                }
            }
            KavriText {
                objectName: "adEmptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: view.screenState.emptyTitle
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            KavriText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Boost your visibility with an ad campaign"
                color: AppContext.theme.mutedText
                font.pixelSize: 14
            }
            Gap { size: 8 }
            AbstractButton {
                id: firstAd
                objectName: "createFirstAdButton"
                anchors.horizontalCenter: parent.horizontalCenter
                leftPadding: 24
                rightPadding: 24
                implicitHeight: 48
                text: "Create Your First Ad"
                onClicked: view.screenState.openCreate()
                Keys.onReturnPressed: firstAd.clicked()
                Keys.onEnterPressed: firstAd.clicked()
                background: Rectangle {
                    radius: AppContext.theme.buttonRadius
                    color: AppContext.theme.buttonBackground

                    FocusRing {
                        shown: firstAd.visualFocus
                        radius: AppContext.theme.buttonRadius + 3
                    }
                }
                contentItem: Row {
                spacing: 8

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "add"
                    size: 20
                    color: AppContext.theme.buttonText
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: firstAd.text
                    color: AppContext.theme.buttonText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                }
            }
        }
    }
}
