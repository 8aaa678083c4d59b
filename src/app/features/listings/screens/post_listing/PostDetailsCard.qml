import QtQuick
import Kavri

// The title and the description.
FormCard {
    id: card

    required property PostListingScreenState screenState

    FormField {
        id: titleField
        objectName: "titleField"
        value: card.screenState.title
        width: parent.width
        label: "Title"
        required: true
        hint: "e.g. Samsung Galaxy S24 Ultra"
        onEdited: text => card.screenState.setTitle(text)
        onSubmitted: card.screenState.submit()
    }
    KavriDivider {}
    FormField {
        id: descriptionField
        objectName: "descriptionField"
        value: card.screenState.description
        width: parent.width
        label: "Description"
        hint: "Describe your item — condition, features, reason for selling..."
        lines: 4
        inputHints: Qt.ImhMultiLine
        onEdited: text => card.screenState.setDescription(text)
    }
}
