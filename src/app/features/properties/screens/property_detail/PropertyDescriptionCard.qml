pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The description, three lines until expanded.
SectionCard {
    id: description

    required property PropertyDetailScreenState screenState

    objectName: "descCard"
    x: 16
    width: parent.width - 32
    visible: description.screenState.description !== ""

    KavriText {
        text: "Description"
        font.pixelSize: 16
        font.bold: true
    }
    Item {
        width: parent.width
        height: description.screenState.descExpanded ? fullText.implicitHeight : shortText.implicitHeight

        KavriText {
            id: shortText
            objectName: "descShort"
            width: parent.width
            opacity: description.screenState.descExpanded ? 0 : 1
            userText: description.screenState.description
            color: AppContext.theme.bodyText
            lineHeight: 1.4
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Behavior on opacity {
                NumberAnimation { duration: 250 }
            }
        }
        KavriText {
            id: fullText
            objectName: "descFull"
            width: parent.width
            opacity: description.screenState.descExpanded ? 1 : 0
            userText: description.screenState.description
            color: AppContext.theme.bodyText
            lineHeight: 1.4
            wrapMode: Text.Wrap
            Behavior on opacity {
                NumberAnimation { duration: 250 }
            }
        }
    }
    LinkText {
        objectName: "descToggle"
        text: description.screenState.descExpanded ? "Show less" : "Read more"
        onClicked: description.screenState.toggleDescription()
    }
}
