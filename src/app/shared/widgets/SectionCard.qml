import QtQuick
import Kavri

// A card of a detail page on the card colour, 16 of inner space, its parts in a column from the
// start edge under an optional bold heading.
Rectangle {
    id: section

    property string heading
    property alias spacing: sectionBody.spacing
    default property alias body: sectionBody.data

    width: parent?.width ?? 0
    height: sectionBody.implicitHeight + 32
    radius: 16
    color: AppContext.theme.card

    StartColumn {
        id: sectionBody
        x: 16
        y: 16
        width: section.width - 32
        spacing: 10

        KavriText {
            objectName: "sectionHeading"
            visible: section.heading !== ""
            text: section.heading
            font.pixelSize: 16
            font.bold: true
        }
    }
}
