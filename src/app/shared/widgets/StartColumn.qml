import QtQuick

// A Column whose children start at the start edge: Column keeps each child's own x, so under a
// right-to-left layout a child narrower than the column would stay on the left. The padding mirrors
// too (leftPadding is the start side). Children placed elsewhere on purpose (centred, indented) keep
// their place.
Column {
    id: column

    readonly property bool mirrored: column.LayoutMirroring.enabled
    // The children seen so far, and of those the ones this column places.
    property var seenChildren: []
    property var startChildren: []

    function alignToStart() {
        const start = column.leftPadding;
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i];
            if (column.seenChildren.indexOf(child) < 0) {
                column.seenChildren.push(child);
                // A text filled in later gets its width without the column laying out again.
                child.widthChanged.connect(later, later.restart);
            }
            if (column.startChildren.indexOf(child) < 0) {
                // Judged once both have a width: a centred child of no width would sit at 0.
                if (column.width <= 0 || child.width <= 0)
                    continue;
                // Column puts a child at the padding, or leaves it at 0 when it had no size then.
                if (Math.abs(child.x - start) >= 0.5 && Math.abs(child.x) >= 0.5)
                    continue;
                column.startChildren.push(child);
            }
            child.x = column.mirrored ? column.width - start - child.width : start;
        }
    }
    // After the current change: children being made get their anchors and the padding first.
    function alignLater() {
        later.restart();
    }

    // Children's width changes call it straight (no script of this column runs while it is torn down).
    Timer {
        id: later
        interval: 0
        onTriggered: column.alignToStart()
    }

    onPositioningComplete: column.alignLater()
    onWidthChanged: column.alignLater()
    onMirroredChanged: column.alignLater()
}
