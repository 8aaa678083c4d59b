pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// One card, one row per seller, thin inset dividers between rows.
KavriCard {
    id: list

    property var sellers: null
    // Formats the figures.
    property AdminDashboardScreenState screen: null
    height: rows.height

    Column {
        id: rows
        width: list.width

        Repeater {
            objectName: "sellerRows"
            model: list.sellers

            Item {
                id: row
                required property int index
                required property string sellerName
                required property var sellerPhoto
                required property int totalSales
                required property double totalRevenue
                required property double rating
                objectName: "sellerRow" + row.index
                width: rows.width
                height: 72

                Rectangle {
                    id: avatar
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 20
                    color: AppContext.theme.accentTint

                    KavriText {
                        objectName: row.objectName + "Initial"
                        anchors.centerIn: parent
                        visible: row.sellerPhoto === undefined
                        text: list.screen.initial(row.sellerName)
                        font.weight: Font.Bold
                        color: AppContext.theme.primary
                    }
                    NetworkImage {
                        anchors.fill: parent
                        visible: row.sellerPhoto !== undefined
                        source: row.sellerPhoto !== undefined ? row.sellerPhoto : ""
                        radius: 20
                        avatar: true
                    }
                }
                StartColumn {
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: amounts.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    Row {
                        width: parent.width
                        spacing: 4

                        KavriText {
                            id: sellerName
                            objectName: row.objectName + "Name"
                            width: Math.min(implicitWidth, parent.width - 20)
                            text: row.sellerName
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        Icon {
                            anchors.verticalCenter: sellerName.verticalCenter
                            name: "verified"
                            size: 16
                            color: AppContext.theme.primary
                        }
                    }
                    KavriText {
                        objectName: row.objectName + "Sales"
                        text: row.totalSales + " sales"
                        font.pixelSize: 12
                        color: AppContext.theme.mutedText
                    }
                }
                Column {
                    id: amounts
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    KavriText {
                        objectName: row.objectName + "Revenue"
                        anchors.right: parent.right
                        text: list.screen.money(row.totalRevenue)
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: AppContext.theme.secondary
                    }
                    Row {
                        anchors.right: parent.right
                        spacing: 2

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "star"
                            size: 14
                            color: AppContext.theme.starDisplay
                        }
                        KavriText {
                            objectName: row.objectName + "Rating"
                            text: list.screen.oneDecimal(row.rating)
                            font.pixelSize: 12
                            color: AppContext.theme.mutedText
                        }
                    }
                }
                // None after the last row.
                Rectangle {
                    objectName: "sellerDivider"
                    visible: row.index < list.sellers.count - 1
                    x: 16
                    width: row.width - 32
                    height: 1
                    anchors.bottom: parent.bottom
                    color: AppContext.theme.divider
                }
            }
        }
    }
}
