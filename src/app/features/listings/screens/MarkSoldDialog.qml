import QtQuick
import QtQuick.Controls
import Kavri

// "Mark as sold": the final sale price, filled with the listed price. "Confirm sold" answers the
// field's text once the owner's card accepts it; "Cancel" closes without an answer.
ModalDialog {
    id: dialog
    objectName: "markSoldDialog"

    required property string currency
    required property string priceText
    required property OwnerEditCardState owner

    function confirm() {
        if (dialog.owner.acceptsSalePrice(priceField.text))
            dialog.answer(priceField.text);
    }

    onOpened: priceField.forceActiveFocus()

    KavriText {
        width: parent.width
        text: "Mark as sold"
        font.pixelSize: 17
        font.bold: true
    }
    KavriText {
        width: parent.width
        text: "Enter the final sale price — it's added to your revenue and the listing is removed from the marketplace."
        color: AppContext.theme.mutedText
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    KavriTextField {
        id: priceField
        objectName: "salePriceField"
        width: parent.width
        label: "Sale price"
        text: dialog.priceText
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        // The currency code and a blank before the number.
        leftPadding: (AppContext.rightToLeft ? 16 : 16 + currencyPrefix.implicitWidth + 4)
        onAccepted: dialog.confirm()

        KavriText {
            id: currencyPrefix
            objectName: "salePricePrefix"
            x: 16
            y: priceField.topPadding
            height: priceField.contentHeight
            verticalAlignment: Text.AlignVCenter
            text: dialog.currency + " "
            font.pixelSize: 15
            color: AppContext.theme.mutedText
            visible: priceField.floating
        }
    }
    Row {
        anchors.right: parent.right
        spacing: 8

        LinkText {
            objectName: "markSoldCancel"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: "Cancel"
            color: AppContext.theme.mutedText
            onClicked: dialog.close()
        }
        PrimaryButton {
            objectName: "confirmSoldButton"
            width: 150
            text: "Confirm sold"
            fill: AppContext.theme.success
            onClicked: dialog.confirm()
        }
    }
}
