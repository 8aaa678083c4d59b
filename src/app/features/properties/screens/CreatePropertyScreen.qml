pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The form that lists a property: type, title and description, price with its currency, place,
// and the room counters. CreatePropertyScreenState holds the logic; the fields open on the kept
// form and pass each change on.
Page {
    id: root
    objectName: "createPropertyScreen"

    readonly property bool dark: AppContext.dark

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    CreatePropertyScreenState {
        id: screenState
        onFieldsLoaded: {
            details.titleField.setText(screenState.title);
            details.descriptionField.setText(screenState.description);
            priceCard.priceInput.text = screenState.price;
            place.cityField.setText(screenState.city);
            place.countryField.setText(screenState.country);
            place.addressField.setText(screenState.address);
        }
    }

    header: PropertyFormAppBar {
        screenState: screenState
        form: form
    }

    FormColumn {
        id: form
        objectName: "propertyForm"
        anchors.fill: parent

        SectionLabel {
            text: "Property Type"
        }
        Gap { size: 12 }
        PropertyTypeChips {
            width: form.columnWidth
            screenState: screenState
            dark: root.dark
        }
        Gap { size: 20 }
        PropertyFormDetailsCard {
            id: details
            width: form.columnWidth
            screenState: screenState
        }
        Gap { size: 16 }
        PropertyPriceCard {
            id: priceCard
            width: form.columnWidth
            screenState: screenState
        }
        Gap { size: 16 }
        PropertyPlaceCard {
            id: place
            width: form.columnWidth
            screenState: screenState
        }
        Gap { size: 16 }
        PropertyRoomsCard {
            width: form.columnWidth
            screenState: screenState
        }
        Gap { size: 24 }
        PropertyPublishButton {
            width: form.columnWidth
            screenState: screenState
        }
        Gap { size: 24 }
    }
}
