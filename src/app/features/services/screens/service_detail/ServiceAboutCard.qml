pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// What the provider writes about the service.
SectionCard {
    id: about

    required property ServiceDetailScreenState screenState

    spacing: 8
    objectName: "aboutCard"
    visible: about.screenState.descriptionText !== ""

    KavriText {
        objectName: "aboutHeading"
        text: "About this service"
        font.pixelSize: 16
        font.bold: true
    }
    KavriText {
        objectName: "aboutText"
        width: parent.width
        userText: about.screenState.descriptionText
        color: AppContext.theme.bodyText
        wrapMode: Text.Wrap
    }
}
