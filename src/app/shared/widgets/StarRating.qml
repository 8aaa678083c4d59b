pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// A shown rating: `count` stars, the last one partly filled (3.7 fills three and 70% of the fourth).
// The fill starts at the leading edge, so it runs right to left in mirrored layouts.
Row {
    id: stars
    objectName: "starRating"

    property real rating: 0
    property int count: 5
    property real size: 12
    property color color: AppContext.theme.starDisplay
    property color emptyColor: AppContext.theme.outlineVariant
    readonly property bool mirrored: stars.LayoutMirroring.enabled

    spacing: 0

    Repeater {
        model: stars.count

        Item {
            id: star
            required property int index
            readonly property real fill: PickerLogic.starFill(stars.rating, star.index)

            objectName: "star" + star.index
            width: stars.size
            height: stars.size

            Icon {
                name: "star"
                size: stars.size
                color: stars.emptyColor
            }
            Item {
                objectName: "starFill" + star.index
                anchors.left: parent.left
                width: stars.size * star.fill
                height: stars.size
                clip: true

                Icon {
                    // Mirrored layouts fill from the right, so the glyph stays pinned to the star's box.
                    x: stars.mirrored ? parent.width - stars.size : 0
                    name: "star"
                    size: stars.size
                    color: stars.color
                }
            }
        }
    }
}
