import QtQuick
import QtQuick.Layouts
import Kavri

// One campaign: its picture, title, days left and status, four figures, pause and delete.
KavriCard {
    id: card

    property AdsDashboardScreenState screenState: null

    required property int index
    required property string adId
    required property string title
    required property string imageUrl
    required property string daysLeft
    required property string statusText
    required property color statusColor
    required property string impressions
    required property string clicks
    required property string clickRate
    required property string spend
    required property bool pausable

    objectName: "adCard-" + card.index
    height: cardColumn.implicitHeight
    clip: true

    Column {
        id: cardColumn
        width: parent.width

        NetworkImage {
            objectName: "adImage"
            visible: card.imageUrl.length > 0
            width: parent.width
            height: card.imageUrl.length > 0 ? 140 : 0
            source: card.imageUrl
            radius: AppContext.theme.cardRadius
            topCornersOnly: true
        }

        Column {
            width: parent.width
            padding: 16
            spacing: 16

            RowLayout {
                width: parent.width - 32
                spacing: 12

                Column {
                    Layout.fillWidth: true
                    spacing: 4

                    KavriText {
                        objectName: "adTitle"
                        width: parent.width
                        text: card.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 16
                        font.weight: Font.Bold
                    }
                    KavriText {
                        objectName: "adDaysLeft"
                        width: parent.width
                        text: card.daysLeft
                        color: AppContext.theme.mutedText
                        font.pixelSize: 13
                    }
                }
                Item {
                    objectName: "adStatusPill"
                    implicitWidth: pillText.implicitWidth + 20
                    implicitHeight: pillText.implicitHeight + 8

                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: card.statusColor
                        opacity: 0.12
                    }
                    KavriText {
                        id: pillText
                        objectName: "adStatus"
                        anchors.centerIn: parent
                        text: card.statusText
                        color: card.statusColor
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
            }

            Row {
                width: parent.width - 32

                AdMiniStat {
                    objectName: "adImpressions"
                    width: parent.width / 4
                    label: "Impressions"
                    value: card.impressions
                }
                AdMiniStat {
                    objectName: "adClicks"
                    width: parent.width / 4
                    label: "Clicks"
                    value: card.clicks
                }
                AdMiniStat {
                    objectName: "adClickRate"
                    width: parent.width / 4
                    label: "CTR"
                    value: card.clickRate
                }
                AdMiniStat {
                    objectName: "adSpend"
                    width: parent.width / 4
                    label: "Spend"
                    value: card.spend
                }
            }

            RowLayout {
                width: parent.width - 32
                spacing: 12

                AdCardButton {
                    objectName: "adToggleButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: card.pausable ? "Pause" : "Resume"
                    iconName: card.pausable ? "pause" : "play_arrow"
                    tint: AppContext.theme.text
                    onClicked: card.screenState.toggle(card.adId)
                }
                AdCardButton {
                    objectName: "adDeleteButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Delete"
                    iconName: "delete_outline"
                    tint: AppContext.theme.error
                    onClicked: card.screenState.remove(card.adId)
                }
            }
        }
    }
}
