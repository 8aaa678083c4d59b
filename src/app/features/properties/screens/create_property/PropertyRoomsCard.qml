import QtQuick
import Kavri

// The bedroom and bathroom counters.
FormCard {
    id: card

    required property CreatePropertyScreenState screenState

    PropertyPickerRow {
        objectName: "bedrooms"
        width: parent.width
        label: "Bedrooms"
        value: card.screenState.bedroomsText
        onUp: card.screenState.bedroomsUp()
        onDown: card.screenState.bedroomsDown()
    }
    KavriDivider {}
    PropertyPickerRow {
        objectName: "bathrooms"
        width: parent.width
        label: "Bathrooms"
        value: card.screenState.bathroomsText
        onUp: card.screenState.bathroomsUp()
        onDown: card.screenState.bathroomsDown()
    }
}
