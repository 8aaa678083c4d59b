pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// One package: name, price, delivery time and description; the chosen one is filled.
AbstractButton {
    id: packageCard

    required property ServiceDetailScreenState screen
    required property var modelData
    readonly property bool chosen: packageCard.modelData.id === packageCard.screen.selectedPackageId
    readonly property color ink: packageCard.chosen ? AppContext.theme.onPrimary : AppContext.theme.text

    objectName: "packageCard_" + packageCard.modelData.id
    width: 180
    height: 160
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: packageCard.clicked()
    Keys.onEnterPressed: packageCard.clicked()
    onClicked: packageCard.screen.selectPackage(packageCard.modelData.id)
    background: Rectangle {
        radius: 16
        color: packageCard.chosen ? AppContext.theme.primary : AppContext.theme.card

        // A soft accent glow under the chosen card.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: -4
            radius: 16
            color: AppContext.theme.primary
            opacity: packageCard.chosen ? 0.25 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        border.width: packageCard.chosen ? 0 : 1
        border.color: AppContext.theme.outlinedBorder
        Behavior on color { ColorAnimation { duration: 200 } }

        FocusRing {
            shown: packageCard.visualFocus
            radius: 18
        }
    }
    contentItem: Column {
        padding: 14
        spacing: 4

        KavriText {
            width: 152
            userText: packageCard.modelData.name
            color: packageCard.ink
            font.pixelSize: 14
            font.bold: true
            elide: Text.ElideRight
        }
        KavriText {
            objectName: "packagePrice"
            width: 152
            text: packageCard.modelData.price
            color: packageCard.ink
            font.pixelSize: 18
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
        }
        KavriText {
            visible: packageCard.modelData.deliveryTime !== ""
            width: 152
            text: packageCard.modelData.deliveryTime
            color: packageCard.ink
            font.pixelSize: 11
            elide: Text.ElideRight
        }
        KavriText {
            visible: packageCard.modelData.description !== ""
            width: 152
            userText: packageCard.modelData.description
            color: packageCard.ink
            opacity: 0.85
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
