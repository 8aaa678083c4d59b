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

    function sync() {
        const pages = navigator.router.pages;
        let kept = 0;
        while (kept < navigator.depth && kept < pages.length && navigator.frameAt(kept).serial === pages[kept].serial) {
            navigator.frameAt(kept).page = pages[kept];
            ++kept;
        }
        if (kept === navigator.depth && kept === pages.length)
            return;
        if (kept === pages.length) {
            navigator.pop(navigator.get(kept - 1), StackView.PopTransition);
            return;
        }
        const last = pages.length - 1;
        if (kept === navigator.depth) {
            for (let i = kept; i <= last; ++i) {
                const slide = i === last && pages[i].animated && navigator.depth > 0;
                navigator.push(navigator.frameComponent, {page: pages[i]},
                               slide ? StackView.PushTransition : StackView.Immediate);
            }
            return;
        }
        // Rebuilt above the kept pages: the first new page replaces what stood there.
        if (navigator.depth > kept + 1)
            navigator.pop(navigator.get(kept), StackView.Immediate);
        for (let i = kept; i <= last; ++i) {
            const slide = i === last && pages[i].animated;
            if (i === kept)
                navigator.replace(navigator.currentItem, navigator.frameComponent, {page: pages[i]},
                                  slide ? StackView.ReplaceTransition : StackView.Immediate);
            else
                navigator.push(navigator.frameComponent, {page: pages[i]},
                               slide ? StackView.PushTransition : StackView.Immediate);
        }
    }

    Component.onCompleted: navigator.sync()

    Connections {
        target: navigator.router
        function onPagesChanged() { navigator.sync(); }
    }
}
