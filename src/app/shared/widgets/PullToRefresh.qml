import QtQuick
import Kavri

// Wraps a scrolling list: pulling it down past `threshold` at the top and letting go emits
// `refresh()`, as do F5 and Ctrl+R while the page is shown. The accent indicator only follows the
// finger and is gone the moment `refresh()` is emitted (unless `holding`); screens show their own
// loading.
Item {
    id: pull
    objectName: "pullToRefresh"

    // The list it watches; the first Flickable child when not given.
    property Flickable flickable: null
    property real threshold: 64
    // Set by a screen whose pull waits for its load, while that load runs: the indicator stays.
    property bool holding: false
    // How far the list is pulled past its top, in pixels.
    readonly property real distance: pull.flickable !== null && pull.flickable.dragging
                                     ? Math.max(0, pull.flickable.originY - pull.flickable.contentY) : 0
    readonly property bool armed: pull.distance >= pull.threshold

    signal refresh()

    function trigger() {
        pull.held = false;
        pull.refresh();
    }

    // Whether letting go now refreshes: pushing back under the threshold before lifting cancels.
    property bool held: false

    onDistanceChanged: if (pull.flickable !== null && pull.flickable.dragging) pull.held = pull.armed
    Component.onCompleted: {
        if (pull.flickable !== null)
            return;
        for (let i = 0; i < pull.children.length; ++i) {
            if (pull.children[i] instanceof Flickable) {
                pull.flickable = pull.children[i] as Flickable;
                return;
            }
        }
    }

    Connections {
        target: pull.flickable
        function onDraggingChanged() {
            if (pull.flickable.dragging)
                return;
            if (pull.held)
                pull.trigger();
        }
    }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: pull.enabled && pull.visible
        onActivated: pull.trigger()
    }

    Rectangle {
        objectName: "pullIndicator"
        visible: pull.distance > 0 || pull.holding
        z: 10
        width: 36
        height: 36
        radius: 18
        anchors.horizontalCenter: parent.horizontalCenter
        y: (pull.holding ? pull.threshold : Math.min(pull.distance, pull.threshold)) - height / 2
        color: AppContext.theme.surface
        border.color: AppContext.theme.outlineVariant
        opacity: pull.holding ? 1 : Math.min(1, pull.distance / pull.threshold)

        Spinner {
            anchors.centerIn: parent
            color: AppContext.theme.primary
            size: 20
            rotation: 360 * Math.min(1, pull.distance / pull.threshold)
        }
    }
}
