import QtQuick
import QtQuick.Controls
import Kavri

// One listing: its first picture (a grey box without one), the price and the title.
AbstractButton {
    id: tile
    objectName: "sellerListingTile"

    required property var record

    padding: 0
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    background: Rectangle {
        radius: 12
        color: AppContext.theme.card

        FocusRing {
            shown: tile.visualFocus
            radius: 14
        }
    }
    Item {
        anchors.fill: parent

        Rectangle {
            objectName: "tileNoPicture"
            width: tile.width
            height: picture.height
            visible: tile.record.imageUrl === ""
            radius: 12
            color: AppContext.theme.surfaceVariant
        }
        NetworkImage {
            id: picture
            objectName: "tilePicture"
            width: tile.width
            height: tile.height - texts.height - 16
            visible: tile.record.imageUrl !== ""
            cached: false
            radius: 12
            topCornersOnly: true
            source: tile.record.imageUrl
        }
        Column {
            id: texts
            x: 10
            y: picture.height + 8
            width: tile.width - 20
            spacing: 2

            KavriText {
                objectName: "tilePrice"
                width: parent.width
                elide: Text.ElideRight
                text: tile.record.priceText
                color: AppContext.theme.primary
                font.pixelSize: 14
                font.bold: true
            }
            KavriText {
                objectName: "tileTitle"
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                userText: tile.record.title
                font.pixelSize: 13
            }
        }
    }
}
