pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// Picking a rating: whole stars by tap or drag, never below `minimum`; Left/Right step it while
// focused (swapped in mirrored layouts, where the first star is on the right).
Item {
    id: input
    objectName: "starRatingInput"

    property int value: 5
    property int count: 5
    property int minimum: 1
    property real size: 36
    property color color: AppContext.theme.starInput
    property color emptyColor: AppContext.theme.outlineVariant

    readonly property bool mirrored: input.LayoutMirroring.enabled

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    activeFocusOnTab: true

    Keys.onLeftPressed: input.value = PickerLogic.stepStars(input.value, input.mirrored ? 1 : -1, input.minimum, input.count)
    Keys.onRightPressed: input.value = PickerLogic.stepStars(input.value, input.mirrored ? -1 : 1, input.minimum, input.count)

    Row {
        id: row
        anchors.left: parent.left

        Repeater {
            model: input.count

            Icon {
                required property int index
                objectName: "inputStar" + index
                name: "star"
                size: input.size
                color: index < input.value ? input.color : input.emptyColor
            }
        }
    }

    MouseArea {
        id: area
        objectName: "starRatingArea"
        x: row.x
        width: row.width
        height: row.height
        preventStealing: true

        function pick(mouseX: real) {
            input.forceActiveFocus();
            input.value = PickerLogic.starAt(mouseX, area.width, input.count, input.minimum, input.mirrored);
        }
        onPressed: mouse => area.pick(mouse.x)
        onPositionChanged: mouse => area.pick(mouse.x)
    }
}
