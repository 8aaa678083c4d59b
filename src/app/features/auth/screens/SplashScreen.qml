import QtQuick
import QtQuick.Shapes
import Kavri

// The first page of every run: the brand on the purple gradient, growing into place, until the
// State replaces the page.
Item {
    id: root
    objectName: "splashScreen"

    SplashScreenState {
        id: screenState
    }

    Rectangle {
        id: backgroundGradient
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: AppContext.theme.splashTop }
            GradientStop { position: 1.0; color: AppContext.theme.splashBottom }
        }
    }

    Column {
        id: group
        objectName: "splashGroup"
        anchors.centerIn: parent
        opacity: 0
        scale: 0.65
        // Nothing of it is drawn before the fade starts, so the first frame is the gradient alone.
        visible: group.opacity > 0

        KavriLogo {
            id: logo
            objectName: "splashLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 110
            showWordmark: false
        }
        Item {
            id: logoGap
            width: 1
            height: 20
        }
        // The word painted through a horizontal gradient, violet at its left edge to white at its right.
        Item {
            id: brand
            objectName: "splashBrand"

            readonly property string text: "KAVRI"

            anchors.horizontalCenter: parent.horizontalCenter
            width: brandLayout.implicitWidth
            height: brandLayout.implicitHeight

            // Lays the word out (size and baseline); the shape below paints it.
            Text {
                id: brandLayout
                visible: false
                text: brand.text
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 42
                font.weight: Font.Black
                font.letterSpacing: 8
            }
            Shape {
                id: brandShape
                anchors.fill: parent
                // Smooth glyph edges.
                layer.enabled: true
                layer.samples: 4
                layer.smooth: true

                ShapePath {
                    id: brandPath
                    strokeColor: "transparent"
                    fillRule: ShapePath.WindingFill
                    fillGradient: LinearGradient {
                        x1: 0
                        y1: 0
                        x2: brand.width
                        y2: 0
                        GradientStop { position: 0.0; color: AppContext.theme.splashGlow }
                        GradientStop { position: 1.0; color: AppContext.theme.onDark }
                    }
                    PathText {
                        x: 0
                        y: 0
                        text: brand.text
                        font.family: AppContext.theme.fontFamily
                        font.pixelSize: 42
                        font.weight: Font.Black
                        font.letterSpacing: 8
                    }
                }
            }
        }
        Item {
            id: brandGap
            width: 1
            height: 12
        }
        Text {
            id: tagline
            objectName: "splashTagline"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Buy · Sell · Connect"
            color: AppContext.theme.onDarkMuted
            font.family: AppContext.theme.fontFamily
            font.pixelSize: 13
            font.letterSpacing: 2
        }
    }

    ParallelAnimation {
        id: entrance
        running: true
        NumberAnimation {
            target: group
            property: "opacity"
            from: 0
            to: 1
            duration: 1100
            // Ease-in.
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0.0, 1.0, 1.0, 1.0, 1.0]
        }
        NumberAnimation {
            target: group
            property: "scale"
            from: 0.65
            to: 1.0
            duration: 1100
            // Overshoots slightly before it settles.
            easing.type: Easing.OutBack
        }
    }
}
