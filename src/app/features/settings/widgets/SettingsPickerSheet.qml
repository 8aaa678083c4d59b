pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kavri

// A single-choice sheet of the settings page: a title and one radio row per option ({value, title,
// subtitle}), the current one selected. Choosing a row answers its value; dismissing answers none.
ModalSheet {
    id: sheet
    panelObjectName: "pickerPanel"

    required property string title
    required property var options
    required property string selected

    KavriText {
        objectName: "pickerTitle"
        width: parent.width
        text: sheet.title
        font.pixelSize: 18
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignLeft
    }
    Gap { size: 8 }
    Repeater {
        model: sheet.options

        RadioButton {
            id: choice

            required property var modelData
            required property int index

            objectName: "pickerOption-" + choice.modelData.value
            width: choice.parent ? choice.parent.width : 0
            // With a text the style puts the indicator at the start of the row (without one, in
            // its middle); the texts below are drawn by the content item.
            text: choice.modelData.title
            leftPadding: 0
            rightPadding: 0
            Material.accent: AppContext.theme.primary
            font.family: AppContext.theme.fontFamily
            checked: choice.modelData.value === sheet.selected
            onClicked: sheet.answer(choice.modelData.value)
            contentItem: Column {
                leftPadding: choice.mirrored ? 0 : choice.indicator.width + choice.spacing
                rightPadding: choice.mirrored ? choice.indicator.width + choice.spacing : 0

                KavriText {
                    objectName: "pickerLabel-" + choice.modelData.value
                    width: choice.availableWidth - choice.indicator.width - choice.spacing
                    text: choice.modelData.title
                    font.pixelSize: 15
                    font.weight: choice.checked ? Font.DemiBold : Font.Normal
                    color: choice.checked ? AppContext.theme.primary : AppContext.theme.text
                }
                KavriText {
                    objectName: "pickerSubtitle-" + choice.modelData.value
                    width: choice.availableWidth - choice.indicator.width - choice.spacing
                    visible: choice.modelData.subtitle.length > 0
                    text: choice.modelData.subtitle
                    font.pixelSize: 12
                    color: AppContext.theme.mutedText
                }
            }
        }
    }
}
