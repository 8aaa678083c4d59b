import QtQuick
import QtQuick.Controls
import Kavri

// The order sheet: the listing's current price, then quantity (1 to start), mobile number, delivery
// address and an optional note. "Place order" answers what was typed, unchecked; the button checks
// it once the sheet has closed.
ModalSheet {
    id: sheet
    objectName: "orderSheet"
    panelObjectName: "orderPanel"

    required property string heading
    required property string priceText

    function place() {
        sheet.answer({
            "quantity": quantityField.text,
            "phone": phoneField.text,
            "address": addressField.text,
            "note": noteField.text
        });
    }

    KavriText {
        objectName: "orderHeading"
        width: parent.width
        text: sheet.heading
        font.pixelSize: 18
        font.bold: true
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Gap { size: 4 }
    KavriText {
        objectName: "orderPrice"
        width: parent.width
        text: sheet.priceText
        color: AppContext.theme.primary
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    Gap { size: 4 }
    KavriText {
        width: parent.width
        text: "You pay the seller in cash when it is delivered."
        color: AppContext.theme.mutedText
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    Gap { size: 16 }
    KavriTextField {
        id: quantityField
        objectName: "orderQuantityField"
        width: parent.width
        label: "Quantity"
        text: "1"
        inputMethodHints: Qt.ImhDigitsOnly
    }
    Gap { size: 12 }
    KavriTextField {
        id: phoneField
        objectName: "orderPhoneField"
        width: parent.width
        label: "Mobile number *"
        inputMethodHints: Qt.ImhDialableCharactersOnly
    }
    Gap { size: 12 }
    KavriTextField {
        id: addressField
        objectName: "orderAddressField"
        width: parent.width
        label: "Delivery address *"
    }
    Gap { size: 12 }
    KavriTextField {
        id: noteField
        objectName: "orderNoteField"
        width: parent.width
        label: "Note (optional)"
        Keys.onReturnPressed: sheet.place()
        Keys.onEnterPressed: sheet.place()
    }
    Gap { size: 16 }
    PrimaryButton {
        objectName: "placeOrderButton"
        width: parent.width
        text: "Place order"
        onClicked: sheet.place()
    }
}
