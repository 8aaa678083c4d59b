pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The business directory: the nearby bar, the search field and the ranked cards, pulled down to
// load again. Every text is in the UI language; BusinessesScreenState decides what shows.
Page {
    id: root
    objectName: "businessesScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    BusinessesScreenState {
        id: screenState
    }

    header: KavriAppBar {
        title: AppContext.translator.call("businesses.title")
        scrolledUnder: !list.atYBeginning

        IconButton {
            objectName: "addBusinessAction"
            name: "add_business"
            size: 24
            color: AppContext.theme.primary
            Accessible.name: AppContext.translator.call("businesses.addYours")
            ToolTip.visible: hovered || visualFocus
            ToolTip.text: AppContext.translator.call("businesses.addYours")
            onClicked: screenState.addBusiness()
        }
    }

    PullToRefresh {
        anchors.fill: parent
        onRefresh: screenState.refresh()

        Flickable {
            id: list
            objectName: "directoryList"
            anchors.fill: parent
            contentWidth: list.width
            contentHeight: content.height
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: content
                width: list.width
                topPadding: 12
                spacing: 12

                NearbyBar {
                    x: 16
                    width: content.width - 32
                }

                // The search: every change narrows the list at once.
                KavriTextField {
                    id: searchField
                    objectName: "directorySearch"
                    x: 16
                    width: content.width - 32
                    height: 44
                    topPadding: 0
                    bottomPadding: 0
                    iconName: "search"
                    placeholderText: AppContext.translator.call("businesses.searchHint")
                    font.pixelSize: 14
                    onTextChanged: screenState.setSearchText(searchField.text)
                    background: Rectangle {
                        radius: 12
                        color: AppContext.theme.card
                    }
                }

                // Loading: five placeholder cards.
                Column {
                    objectName: "directoryShimmer"
                    x: 16
                    width: content.width - 32
                    spacing: 12
                    visible: screenState.phase === "loading"

                    Repeater {
                        model: 5

                        Shimmer {
                            required property int index
                            width: parent.width
                            height: 80
                            radius: 16
                        }
                    }
                }

                KavriText {
                    objectName: "directoryError"
                    x: 16
                    width: content.width - 32
                    visible: screenState.phase === "error"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screenState.errorText
                }

                EmptyState {
                    objectName: "directoryEmpty"
                    width: content.width
                    visible: screenState.emptyShown
                    icon: "store"
                    iconSize: 56
                    message: AppContext.translator.call("businesses.empty")

                    PrimaryButton {
                        objectName: "directoryAddButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.max(180, addLabel.advanceWidth + 20 + 8 + 48)
                        text: AppContext.translator.call("businesses.addYours")
                        iconName: "add"

                        TextMetrics {
                            id: addLabel
                            font.family: AppContext.theme.fontFamily
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            text: AppContext.translator.call("businesses.addYours")
                        }
                        onClicked: screenState.addBusiness()
                    }
                }

                Column {
                    objectName: "directoryCards"
                    x: 16
                    width: content.width - 32
                    spacing: 12
                    visible: screenState.phase === "loaded"

                    Repeater {
                        model: screenState.entries

                        BusinessCard {
                            required property var record
                            width: parent.width
                            business: record.business
                            distanceText: record.distanceText
                            logoLetter: record.logoLetter
                            onClicked: screenState.openBusiness(record.id)
                        }
                    }
                }

                Item {
                    width: 1
                    height: 80
                }
            }
        }
    }

    // "Businesses near …" and the location button.
    component NearbyBar: Item {
        implicitHeight: 40

        // In a box that follows the layout: icons keep their own drawing right to left.
        Item {
            id: nearIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18

            Icon {
                anchors.centerIn: parent
                name: "near_me"
                size: 18
                color: AppContext.theme.primary
            }
        }
        KavriText {
            objectName: "nearTitle"
            anchors.left: nearIcon.right
            anchors.leftMargin: 6
            anchors.right: locationButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: screenState.nearTitle
            font.pixelSize: 14
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        AbstractButton {
            id: locationButton
            objectName: "locationButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            enabled: !screenState.detecting
            padding: 6
            focusPolicy: Qt.StrongFocus
            Accessible.name: screenState.locationButtonText
            Keys.onReturnPressed: locationButton.clicked()
            Keys.onEnterPressed: locationButton.clicked()
            onClicked: screenState.useMyLocation()
            background: FocusRing {
                shown: locationButton.visualFocus
                inset: 0
            }
            contentItem: Row {
                spacing: 4

                Spinner {
                    objectName: "locatingSpinner"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: screenState.detecting
                    size: 14
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !screenState.detecting
                    name: "my_location"
                    size: 16
                    color: AppContext.theme.primary
                }
                KavriText {
                    objectName: "locationButtonText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: screenState.locationButtonText
                    color: AppContext.theme.primary
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
