import QtQuick
import Kavri

// A field's label, muted, with the red star when the field is required.
Row {
    id: fieldLabel

    property string text
    property bool required: false
    property int fontSize: 12

    KavriText {
        text: fieldLabel.text
        color: AppContext.theme.mutedText
        font.pixelSize: fieldLabel.fontSize
        font.weight: Font.Medium
    }
    KavriText {
        visible: fieldLabel.required
        text: " *"
        color: AppContext.theme.error
        font.pixelSize: fieldLabel.fontSize
        font.weight: Font.Medium
    }
}
