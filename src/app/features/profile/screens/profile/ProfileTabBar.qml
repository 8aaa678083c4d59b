import QtQuick
import QtQuick.Controls
import Kavri

// My Listings and Saved, over a hairline.
TabBar {
    id: tabs

    required property ProfileScreenState screenState

    currentIndex: tabs.screenState.currentTab
    onCurrentIndexChanged: tabs.screenState.currentTab = tabs.currentIndex
    background: Rectangle {
        color: AppContext.theme.pageBackground

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppContext.theme.divider
        }
    }

    ProfileTab {
        objectName: "listingsTab"
        text: "My Listings"
    }
    ProfileTab {
        objectName: "savedTab"
        text: "Saved"
    }
}
