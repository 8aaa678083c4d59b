import QtQml
import QtQuick
import QtQuick.Controls
import Kavri

// One page of the root navigator: builds the page's screen from its view and arguments. The router
// hands a kept page (same serial) its new value, so the shell sees its new tab. Alt+Left and the
// mouse's back button go back on the top page where it shows a back control.
Item {
    id: frame

    property routerPage page
    readonly property int serial: frame.page.serial
    readonly property bool onTop: frame.StackView.status === StackView.Active

    Shortcut {
        sequences: ["Alt+Left"]
        enabled: frame.onTop
        onActivated: BackNavigation.goBack(frame)
    }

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

    // Above the screen, so that no flickable or control below takes the press first; other buttons,
    // the wheel and hovering pass through to the screen.
    MouseArea {
        anchors.fill: parent
        z: 1
        enabled: frame.onTop
        acceptedButtons: Qt.BackButton
        onClicked: BackNavigation.goBack(frame)
    }

    // The shell takes the new page of a kept frame (another tab).
    Binding {
        target: screen.item
        property: "page"
        value: frame.page
        when: frame.page.screen === "MainScaffold" && screen.status === Loader.Ready
    }
}
