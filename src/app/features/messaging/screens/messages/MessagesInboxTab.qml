pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// A tab label with its red count badge (none at 0).
TabButton {
    id: tab

    property string label
    property string badge

    implicitHeight: 46
    contentItem: MessagesTabLabel {
        label: tab.label
        badge: tab.badge
        selected: tab.checked
        badgeName: tab.objectName + "Badge"
    }
}
