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

    // Full-screen dialog pages slide up from the bottom over the page below and leave downwards; the
    // other pages keep the style's transitions.
    property Transition stylePushEnter
    property Transition stylePushExit
    property Transition stylePopEnter
    property Transition stylePopExit
    property Transition dialogEnter: Transition {
        PropertyAction { property: "x"; value: 0 }
        PropertyAction { property: "opacity"; value: 1 }
        NumberAnimation { property: "y"; from: navigator.height; to: 0; duration: 250; easing.type: Easing.OutCubic }
    }
    property Transition dialogStay: Transition {
        PauseAnimation { duration: 250 }
    }
    property Transition dialogReveal: Transition {
        PropertyAction { property: "x"; value: 0 }
        PropertyAction { property: "y"; value: 0 }
        PropertyAction { property: "opacity"; value: 1 }
    }
    property Transition dialogLeave: Transition {
        NumberAnimation { property: "y"; from: 0; to: navigator.height; duration: 220; easing.type: Easing.InCubic }
    }

    function useDialogTransitions(dialog) {
        navigator.pushEnter = dialog ? navigator.dialogEnter : navigator.stylePushEnter;
        navigator.pushExit = dialog ? navigator.dialogStay : navigator.stylePushExit;
        navigator.popEnter = dialog ? navigator.dialogReveal : navigator.stylePopEnter;
        navigator.popExit = dialog ? navigator.dialogLeave : navigator.stylePopExit;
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
            else if (step.kind === "popTo") {
                const leaving = navigator.currentItem as PageFrame;
                navigator.useDialogTransitions(leaving !== null && leaving.page.fullscreenDialog);
                navigator.pop(navigator.get(step.index), step.animated ? StackView.PopTransition : StackView.Immediate);
            } else if (step.kind === "push") {
                navigator.useDialogTransitions(step.page.fullscreenDialog);
                navigator.push(navigator.frameComponent, {page: step.page},
                               step.animated ? StackView.PushTransition : StackView.Immediate);
            } else if (step.kind === "replace") {
                navigator.useDialogTransitions(false);
                navigator.replace(navigator.currentItem, navigator.frameComponent, {page: step.page},
                                  step.animated ? StackView.ReplaceTransition : StackView.Immediate);
            }
        }
    }

    Component.onCompleted: {
        navigator.stylePushEnter = navigator.pushEnter;
        navigator.stylePushExit = navigator.pushExit;
        navigator.stylePopEnter = navigator.popEnter;
        navigator.stylePopExit = navigator.popExit;
        navigator.sync();
    }

    Connections {
        target: navigator.router
        function onPagesChanged() { navigator.sync(); }
    }
}
