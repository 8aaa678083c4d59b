import QtQuick
import Kavri

// A form section's heading with the red star.
Row {
    id: sectionLabel

    property string text

    KavriText {
        text: sectionLabel.text
        color: AppContext.theme.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    KavriText {
        text: " *"
        color: AppContext.theme.error
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
}
