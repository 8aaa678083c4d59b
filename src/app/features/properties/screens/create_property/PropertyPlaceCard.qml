import QtQuick
import Kavri

// Where it is: city, country and address.
FormCard {
    id: card

    required property CreatePropertyScreenState screenState
    // Filled in when a kept form is loaded.
    property alias cityField: cityField
    property alias countryField: countryField
    property alias addressField: addressField

    PropertyFormField {
        id: cityField
        objectName: "cityField"
        width: parent.width
        label: "City"
        required: true
        hint: "e.g. Kampala"
        icon: "location_city"
        onEdited: text => card.screenState.setCity(text)
        onSubmitted: card.screenState.submit()
    }
    KavriDivider {}
    PropertyFormField {
        id: countryField
        objectName: "countryField"
        width: parent.width
        label: "Country"
        hint: "e.g. Uganda"
        icon: "flag"
        onEdited: text => card.screenState.setCountry(text)
        onSubmitted: card.screenState.submit()
    }
    KavriDivider {}
    PropertyFormField {
        id: addressField
        objectName: "addressField"
        width: parent.width
        label: "Address"
        hint: "Plot 12, Kololo Hill Drive"
        icon: "home"
        onEdited: text => card.screenState.setAddress(text)
        onSubmitted: card.screenState.submit()
    }
}
