import QtQuick
import Kavri

// A hairline between the rows of a card, as wide as what holds it.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: AppContext.theme.divider
}
