import QtQuick
import Kavri

// The title and the description.
FormCard {
    id: card

    required property CreatePropertyScreenState screenState
    // Filled in when a kept form is loaded.
    property alias titleField: titleField
    property alias descriptionField: descriptionField

    PropertyFormField {
        id: titleField
        objectName: "titleField"
        width: parent.width
        label: "Title"
        required: true
        hint: "e.g. 3-Bedroom House in Kololo"
        onEdited: text => card.screenState.setTitle(text)
        onSubmitted: card.screenState.submit()
    }
    KavriDivider {}
    PropertyFormField {
        id: descriptionField
        objectName: "descriptionField"
        width: parent.width
        label: "Description"
        hint: "Describe the property, key features, nearby amenities..."
        lines: 4
        onEdited: text => card.screenState.setDescription(text)
    }
}
