import QtQuick
import Kavri

// A card whose rows stack in a column as wide as the card, the card as tall as its rows.
KavriCard {
    id: formCard

    default property alias rows: cardColumn.data

    implicitHeight: cardColumn.implicitHeight

    Column {
        id: cardColumn
        width: formCard.width
    }
}
