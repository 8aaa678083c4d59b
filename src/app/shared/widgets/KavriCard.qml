import QtQuick
import Kavri

// A card of the theme: card colour, no elevation, corners of 16.
Rectangle {
    objectName: "card"
    color: AppContext.theme.card
    radius: AppContext.theme.cardRadius
}
