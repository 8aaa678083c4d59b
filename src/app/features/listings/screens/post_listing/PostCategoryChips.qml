pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The categories, one chip each, the chosen one filled.
Flow {
    id: chips

    required property PostListingScreenState screenState
    required property bool dark

    objectName: "categoryChips"
    visible: !chips.screenState.categoriesLoading
    spacing: 8

    Repeater {
        model: chips.screenState.categories

        ChoiceChip {
            required property var modelData

            objectName: "categoryChip_" + modelData.name
            text: modelData.name
            selected: chips.screenState.categoryId === modelData.id
            idleFill: AppContext.theme.inputFill
            idleBorder: AppContext.theme.outlinedBorder
            idleText: chips.dark ? AppContext.theme.mutedText : AppContext.theme.outlinedText
            onClicked: chips.screenState.chooseCategory(modelData.id, modelData.name)
        }
    }
}
