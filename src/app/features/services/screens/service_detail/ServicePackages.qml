pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The packages to choose from, side by side.
ListView {
    id: packages

    required property ServiceDetailScreenState screenState

    objectName: "packageRow"
    width: parent.width
    height: 160
    visible: packages.screenState.packageRows.length > 0
    orientation: ListView.Horizontal
    spacing: 12
    leftMargin: 16
    rightMargin: 16
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: packages.screenState.packageRows

    delegate: ServicePackageCard {
        screen: packages.screenState
    }
}
