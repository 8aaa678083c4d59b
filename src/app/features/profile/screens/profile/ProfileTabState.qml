pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The tab's state when it shows no grid: a spinner, the error, the visitor's prompt or the empty
// state; under a grid, a little room at the end.
Item {
    id: section

    required property ProfileScreenState screenState
    required property bool mine
    required property string tabPhase
    required property real roomHeight

    height: section.tabPhase === "grid" ? 24 : section.roomHeight

    Spinner {
        objectName: "tabSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 48
        size: 28
        visible: section.tabPhase === "loading"
    }
    KavriText {
        objectName: "tabError"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 48
        visible: section.tabPhase === "error"
        text: section.screenState.tabError(section.mine ? 0 : 1)
    }
    ProfileAuthPrompt {
        objectName: section.mine ? "listingsPrompt" : "savedPrompt"
        x: 16
        width: parent.width - 32
        visible: section.tabPhase === "prompt"
        icon: section.mine ? "storefront" : "favorite_border"
        title: section.mine ? "Your listings will appear here" : "Save items you love"
        subtitle: section.mine ? "Create an account to start selling" : "Create an account to save favourites"
        onAction: section.screenState.signUp()
    }
    ProfileEmptyTab {
        objectName: section.mine ? "listingsEmpty" : "savedEmpty"
        x: 16
        width: parent.width - 32
        visible: section.tabPhase === "empty"
        icon: section.mine ? "storefront" : "favorite_border"
        message: section.mine ? "No listings yet" : "Nothing saved yet"
        buttonLabel: section.mine ? "Post a listing" : ""
        onAction: section.screenState.postListing()
    }
}
