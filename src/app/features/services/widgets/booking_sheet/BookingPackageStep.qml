pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// Step 1: the package.
Column {
    id: section

    required property BookingSheet sheet

    objectName: "packageStep"
    spacing: 8

    KavriText {
        objectName: "noPackages"
        visible: section.sheet.packageRows.length === 0
        text: "No packages defined — tap Continue."
        color: AppContext.theme.mutedText
    }
    Repeater {
        model: section.sheet.packageRows

        AbstractButton {
            id: packageRow
            required property var modelData
            readonly property bool chosen: modelData.id === section.sheet.packageId
            objectName: "bookingPackage_" + modelData.id
            width: parent?.width ?? 0
            height: rowContent.implicitHeight + 24
            focusPolicy: Qt.StrongFocus
            Keys.onReturnPressed: packageRow.clicked()
            Keys.onEnterPressed: packageRow.clicked()
            onClicked: section.sheet.selectPackage(modelData.id, modelData.name)
            background: Rectangle {
                radius: 12
                color: packageRow.chosen ? AppContext.theme.accentTint : AppContext.theme.inputFill
                border.width: packageRow.chosen ? 1.5 : 0
                border.color: AppContext.theme.primary
                Behavior on color { ColorAnimation { duration: 180 } }

                FocusRing {
                    shown: packageRow.visualFocus
                    radius: 14
                }
            }
            Item {
                anchors.fill: parent

                Row {
                    id: rowContent
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    spacing: 12

                    Column {
                        width: parent.width - priceText.width - radio.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        KavriText {
                            width: parent.width
                            text: packageRow.modelData.name
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        KavriText {
                            width: parent.width
                            visible: packageRow.modelData.description !== ""
                            text: packageRow.modelData.description
                            color: AppContext.theme.mutedText
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    KavriText {
                        id: priceText
                        objectName: "bookingPackagePrice"
                        anchors.verticalCenter: parent.verticalCenter
                        text: packageRow.modelData.price
                        color: packageRow.chosen ? AppContext.theme.primary : AppContext.theme.text
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Icon {
                        id: radio
                        anchors.verticalCenter: parent.verticalCenter
                        name: packageRow.chosen ? "radio_button_checked" : "radio_button_unchecked"
                        size: 20
                        color: packageRow.chosen ? AppContext.theme.primary : AppContext.theme.mutedText
                    }
                }
            }
        }
    }
}
