import QtQuick
import QtQuick.Controls
import Kavri

// The frame around the five tab screens: the current tab page above a fixed bottom bar.
Page {
    id: scaffold
    objectName: "mainScaffold"

    // The shell page; its tab is the page shown.
    property routerPage page
    readonly property var tab: scaffold.page.tab
    readonly property int tabSerial: scaffold.tab ? scaffold.tab.serial : 0
    readonly property appTheme theme: AppContext.theme

    background: Rectangle {
        color: scaffold.theme.pageBackground
    }

    MainScaffoldState {
        id: scaffoldState
    }

    // The serial of the tab page the loader holds.
    property int shownTabSerial: 0

    // A tab screen is built anew on every visit, and once per visit: while the scaffold is being
    // built, both the first page value and the completion ask for it.
    function loadTab() {
        if (!scaffold.tab || scaffold.tabSerial === scaffold.shownTabSerial)
            return;
        scaffold.shownTabSerial = scaffold.tabSerial;
        tabScreen.setSource(scaffold.tab.view, scaffold.tab.viewProperties());
    }

    onTabSerialChanged: scaffold.loadTab()
    Component.onCompleted: scaffold.loadTab()

    Loader {
        id: tabScreen
        objectName: "tabScreen"
        anchors.fill: parent
    }

    footer: Rectangle {
        id: bar
        objectName: "bottomBar"
        BottomActionBar.marked: true
        implicitHeight: scaffold.theme.bottomBarHeight
        color: scaffold.theme.bottomBarBackground

        Row {
            anchors.fill: parent

            BarItem { index: 0; shell: scaffoldState; theme: scaffold.theme }
            BarItem { index: 1; shell: scaffoldState; theme: scaffold.theme }
            BarItem { index: 2; shell: scaffoldState; theme: scaffold.theme }
            BarItem { index: 3; shell: scaffoldState; theme: scaffold.theme }
            BarItem { index: 4; shell: scaffoldState; theme: scaffold.theme }
        }
    }

    // One item of the bottom bar.
    component BarItem: AbstractButton {
        id: item

        required property int index
        property MainScaffoldState shell
        property appTheme theme
        readonly property bool selected: item.shell.selectedIndex === item.index
        readonly property color tint: item.selected ? item.theme.bottomBarSelected : item.theme.bottomBarUnselected

        objectName: "tabItem" + item.index
        width: item.parent.width / 5
        height: item.parent.height
        onClicked: item.shell.select(item.index)

        contentItem: Column {
            spacing: 2
            topPadding: 6

            BadgedIcon {
                objectName: "tabIcon" + item.index
                anchors.horizontalCenter: parent.horizontalCenter
                icon: item.shell.iconFor(item.index, item.selected)
                // Only the inbox carries a count.
                badge: item.index === 3 ? item.shell.badgeText(item.shell.inboxCount) : ""
                shell: item.shell
                tint: item.tint
            }
            // Long labels (German, Arabic, Japanese at the narrowest width) shrink a little, then elide.
            Text {
                objectName: "tabLabel" + item.index
                width: item.width - 4
                horizontalAlignment: Text.AlignHCenter
                text: item.shell.labels[item.index] ?? ""
                textFormat: Text.PlainText
                color: item.tint
                font.pixelSize: item.selected ? 14 : 12
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    // An icon with the red count badge on its top right corner.
    component BadgedIcon: Item {
        id: badged

        property string icon
        // The count as the badge shows it; empty: no badge.
        property string badge
        property MainScaffoldState shell
        property color tint
        readonly property rect badgeRect: badged.shell.badgeRect(Qt.size(badged.width, badged.height),
                                                                 Qt.size(badgeText.implicitWidth, badgeText.implicitHeight))

        implicitWidth: 24
        implicitHeight: 24

        Icon {
            objectName: "icon"
            name: badged.icon
            size: 24
            color: badged.tint
        }
        Rectangle {
            objectName: "badge"
            visible: badged.badge.length > 0
            x: badged.badgeRect.x
            y: badged.badgeRect.y
            width: badged.badgeRect.width
            height: badged.badgeRect.height
            radius: height / 2
            color: AppContext.theme.badge

            Text {
                id: badgeText
                objectName: "badgeText"
                anchors.centerIn: parent
                text: badged.badge
                textFormat: Text.PlainText
                color: AppContext.theme.onDark
                font.pixelSize: 9
                font.bold: true
            }
        }
    }
}
