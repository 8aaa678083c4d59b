import QtQml
import QtQuick
import Kavri

// One page of the root navigator: builds the page's screen from its view and arguments. The router
// hands a kept page (same serial) its new value, so the shell sees its new tab.
Item {
    id: frame

    property routerPage page
    readonly property int serial: frame.page.serial

    Loader {
        id: screen
        anchors.fill: parent
        Component.onCompleted: screen.setSource(frame.page.view, frame.page.viewProperties())
        onLoaded: {
            const errorPage = screen.item as RouterErrorPage;
            if (errorPage)
                errorPage.homeClicked.connect(AppContext.router.leaveErrorPage);
        }
    }

    // The shell takes the new page of a kept frame (another tab).
    Binding {
        target: screen.item
        property: "page"
        value: frame.page
        when: frame.page.screen === "MainScaffold" && screen.status === Loader.Ready
    }
}
