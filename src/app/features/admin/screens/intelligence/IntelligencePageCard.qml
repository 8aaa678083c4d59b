import QtQuick
import Kavri

// A full-width card in the surface colour.
Rectangle {
    color: AppContext.theme.surface
    radius: 16
}
