import QtQuick

// A Column whose children start at the start edge: Column keeps each child's own x, so under a
// right-to-left layout a child narrower than the column would stay on the left. Children placed
// elsewhere on purpose (centred, indented) keep their place.
Column {
    id: column

    readonly property bool mirrored: column.LayoutMirroring.enabled
    // The children this column places (those that were at the left edge when first seen).
    property var startChildren: []

    function alignToStart() {
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i];
            if (column.startChildren.indexOf(child) < 0) {
                if (Math.abs(child.x) >= 0.5)
                    continue;
                column.startChildren.push(child);
            }
            child.x = column.mirrored ? column.width - child.width : 0;
        }
    }

    onPositioningComplete: column.alignToStart()
    onWidthChanged: column.alignToStart()
    onMirroredChanged: column.alignToStart()
}
