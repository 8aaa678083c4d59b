pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The price with its currency.
FormCard {
    id: card

    required property CreatePropertyScreenState screenState
    // Filled in when a kept form is loaded.
    property alias priceInput: priceInput

    StartColumn {
        id: priceBlock
        width: parent.width
        padding: 16
        spacing: 6

        FieldLabel {
            text: "Price"
            required: true
        }
        Row {
            width: priceBlock.width - 32
            spacing: 8

            ComboBox {
                id: currencyBox
                objectName: "currencyBox"
                anchors.verticalCenter: parent.verticalCenter
                width: 96
                implicitHeight: 36
                topInset: 0
                bottomInset: 0
                model: card.screenState.currencies
                currentIndex: card.screenState.currencyIndex
                onActivated: index => card.screenState.setCurrency(card.screenState.currencies[index])
                flat: true
                contentItem: KavriText {
                    objectName: "currencyText"
                    leftPadding: 4
                    text: card.screenState.currency
                    verticalAlignment: Text.AlignVCenter
                    color: AppContext.theme.primary
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                delegate: PopupEntry {
                    id: currencyItem
                    required property int index
                    required property string modelData
                    objectName: "currency_" + modelData
                    width: currencyBox.width
                    highlighted: currencyBox.highlightedIndex === index
                    contentItem: KavriText {
                        text: currencyItem.modelData
                        font.pixelSize: 14
                    }
                }
                popup.background: Rectangle {
                    radius: 8
                    color: AppContext.theme.card
                    border.width: 1
                    border.color: AppContext.theme.outlinedBorder
                }
            }
            TextField {
                id: priceInput
                objectName: "priceFieldInput"
                horizontalAlignment: TextInput.AlignLeft
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - currencyBox.width - 8
                padding: 0
                topPadding: 4
                bottomPadding: 4
                background: null
                placeholderText: "0"
                placeholderTextColor: AppContext.theme.mutedText
                color: AppContext.theme.text
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 14
                inputMethodHints: Qt.ImhDigitsOnly
                validator: DigitsOnlyValidator {}
                onTextEdited: card.screenState.setPrice(priceInput.text)
                onAccepted: card.screenState.submit()
            }
        }
    }
}
