pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The business-type drop-down: every type, sorted; shows the chosen type, or nothing while none
// (or one the list lacks) is chosen.
ComboBox {
    id: box

    required property BusinessExtrasForm form

    flat: true
    model: box.form.types
    currentIndex: box.form.typeIndex
    displayText: box.currentIndex < 0 ? "" : box.currentText
    font.family: AppContext.theme.fontFamily
    font.pixelSize: 14
    onActivated: index => box.form.businessType = box.form.types[index]

    delegate: PopupEntry {
        id: entry
        required property string modelData
        required property int index
        width: box.width
        highlighted: box.highlightedIndex === entry.index
        contentItem: KavriText {
            text: entry.modelData
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
        }
    }
}
