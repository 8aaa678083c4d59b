pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The description, three lines until expanded.
SectionCard {
    id: description

    required property ListingDetailScreenState screenState

    objectName: "descriptionCard"
    heading: "Description"

    KavriText {
        objectName: "descriptionText"
        width: parent.width
        userText: description.screenState.descriptionText
        color: AppContext.theme.bodyText
        wrapMode: Text.Wrap
        maximumLineCount: description.screenState.descExpanded ? 100000 : 3
        elide: Text.ElideRight
        Behavior on height {
            NumberAnimation { duration: 250 }
        }
    }
    LinkText {
        objectName: "descriptionToggle"
        text: description.screenState.descToggleText
        onClicked: description.screenState.toggleDescription()
    }
}
