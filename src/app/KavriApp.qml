import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kavri

// The root view: every page the router shows, inside the responsive shell, in the current theme and
// the language's text direction.
Item {
    id: app
    objectName: "kavriApp"

    readonly property string title: "Kavri"
    readonly property bool dark: AppContext.dark
    readonly property bool mirrored: AppContext.rightToLeft

    LayoutMirroring.enabled: app.mirrored
    LayoutMirroring.childrenInherit: true
    Material.theme: AppContext.dark ? Material.Dark : Material.Light
    Material.accent: AppContext.theme.primary
    Material.primary: AppContext.theme.primary

    ResponsiveShell {
        anchors.fill: parent

        RootNavigator {
            id: navigator
            anchors.fill: parent
        }
        MessageBarHost {
            anchors.fill: parent
            bottomInset: pageBottomBar.height
        }
        // Message bars stay above the top page's bottom action bar (the tab bar, a listing's buttons).
        BottomActionBarInset {
            id: pageBottomBar
            page: navigator.currentItem
        }
    }

    // Keeps every page at phone width: above 600 pixels the app is a centred column 600 wide on
    // the backdrop, and everything inside (pages, dialogs, message bars) reads that width.
    component ResponsiveShell: Item {
        id: shell
        objectName: "responsiveShell"

        readonly property bool wide: shell.width > 600
        default property alias content: column.data

        Rectangle {
            objectName: "backdrop"
            anchors.fill: parent
            visible: shell.wide
            color: AppContext.theme.backdrop
        }
        // A control, so every control inside inherits its font: buttons show their text as
        // written (Material would upper-case it).
        Control {
            id: column
            objectName: "appColumn"
            x: shell.wide ? Math.round((shell.width - 600) / 2) : 0
            width: shell.wide ? 600 : shell.width
            height: shell.height
            clip: shell.wide
            padding: 0
            focusPolicy: Qt.NoFocus
            font.capitalization: Font.MixedCase
        }
    }
}
