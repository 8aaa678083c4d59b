import QtQml
import QtQuick
import QtQuick.Controls
import Kavri

// Draws the router's root stack. Pages the router keeps (same serial) keep their screens; the rest
// are built anew. A page added on top slides in, a removed one slides out, a rebuilt stack replaces
// the top at once or with the page's transition.
StackView {
    id: navigator
    objectName: "rootNavigator"

    readonly property AppRouter router: AppContext.router
    property Component frameComponent: Component {
        PageFrame {}
    }

    function frameAt(index) {
        return navigator.get(index, StackView.DontLoad) as PageFrame;
    }

    function shownSerials() {
        const serials = [];
        for (let i = 0; i < navigator.depth; ++i)
            serials.push(navigator.frameAt(i).serial);
        return serials;
    }

    // Applies the router's steps; what they are is decided in C++.
    function sync() {
        const steps = navigator.router.navigatorSteps(navigator.shownSerials());
        for (const step of steps) {
            if (step.kind === "keep")
                navigator.frameAt(step.index).page = step.page;
            else if (step.kind === "popTo")
                navigator.pop(navigator.get(step.index), step.animated ? StackView.PopTransition : StackView.Immediate);
            else if (step.kind === "push")
                navigator.push(navigator.frameComponent, {page: step.page},
                               step.animated ? StackView.PushTransition : StackView.Immediate);
            else if (step.kind === "replace")
                navigator.replace(navigator.currentItem, navigator.frameComponent, {page: step.page},
                                  step.animated ? StackView.ReplaceTransition : StackView.Immediate);
        }
    }

    Component.onCompleted: navigator.sync()

    Connections {
        target: navigator.router
        function onPagesChanged() { navigator.sync(); }
    }
}
