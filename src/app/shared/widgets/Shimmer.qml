import QtQuick
import Kavri

// A loading placeholder block: a rounded box with a light band sweeping across it. Screens lay
// several out in the shape of the content they wait for.
Rectangle {
    id: shimmer

    readonly property bool darkTheme: AppContext.dark

    radius: 8
    clip: true
    color: AppContext.theme.shimmerBase

    Rectangle {
        id: band
        width: shimmer.width * 0.6
        height: shimmer.height
        x: -band.width
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: AppContext.theme.shimmerHighlight }
            GradientStop { position: 1.0; color: "transparent" }
        }
        NumberAnimation on x {
            from: -band.width
            to: shimmer.width
            duration: 1200
            loops: Animation.Infinite
            running: shimmer.visible
        }
    }
}
