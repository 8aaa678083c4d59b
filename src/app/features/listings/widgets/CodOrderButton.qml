import QtQuick
import QtQuick.Controls
import Kavri

// The cash-on-delivery order button of a listing, the green strip once an order has been placed from
// it, or nothing for the listing's seller.
Item {
    id: root
    objectName: "codOrderButton"

    required property string productId
    required property string sellerId
    required property real price
    required property string currency
    required property string title
    // The screen's root item: the order sheet opens over it.
    required property Item page

    // The price the listing's row holds now, read as the order sheet opened.
    signal currentPriceRead(real price, string currency)

    visible: orderState.shown
    implicitWidth: 300
    implicitHeight: orderState.shown ? AppContext.theme.buttonHeight : 0

    CodOrderButtonState {
        id: orderState
        productId: root.productId
        sellerId: root.sellerId
        price: root.price
        currency: root.currency
        title: root.title
        onCurrentPriceRead: (price, currency) => root.currentPriceRead(price, currency)
    }

    PrimaryButton {
        id: orderButton
        objectName: "orderNowButton"
        anchors.fill: parent
        visible: !orderState.ordered
        busy: orderState.busy
        text: "Order now — Cash on Delivery"
        onClicked: orderState.order(root.page)
        contentItem: Item {
            implicitHeight: 20

            Row {
                anchors.centerIn: parent
                visible: !orderButton.busy
                spacing: 8

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "shopping_cart"
                    size: 20
                    color: AppContext.theme.buttonText
                }
                Text {
                    objectName: "orderNowLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: orderButton.text
                    textFormat: Text.PlainText
                    color: AppContext.theme.buttonText
                    font: orderButton.font
                }
            }
            Spinner {
                anchors.centerIn: parent
                visible: orderButton.busy
                color: AppContext.theme.buttonText
                size: 20
                stroke: 2
            }
        }
    }

    Rectangle {
        objectName: "orderPlacedStrip"
        anchors.fill: parent
        visible: orderState.ordered
        radius: AppContext.theme.buttonRadius
        color: AppContext.theme.successTint

        KavriText {
            objectName: "orderPlacedText"
            anchors.centerIn: parent
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            text: "Order placed ✓ — pay cash on delivery."
            color: AppContext.theme.success
            font.pixelSize: 15
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }
}
