pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The property feed: the search over the titles, the type chips and the cards, pulled down to load
// again. PropertiesScreenState decides what shows; the filters outlive the screen.
Page {
    id: root
    objectName: "propertiesScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    PropertiesScreenState {
        id: screenState
    }

    header: KavriAppBar {
        title: "Properties"
        scrolledUnder: !list.atYBeginning

        IconButton {
            objectName: "addPropertyAction"
            name: "add_circle_outline"
            size: 24
            color: AppContext.theme.primary
            Accessible.name: "List a property"
            ToolTip.visible: hovered || visualFocus
            ToolTip.text: "List a property"
            onClicked: screenState.addProperty()
        }
    }

    PullToRefresh {
        anchors.fill: parent
        onRefresh: screenState.refresh()

        Flickable {
            id: list
            objectName: "propertiesList"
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

                // Every change searches again, each keystroke included; it opens on the kept query.
                KavriTextField {
                    id: searchField
                    objectName: "propertySearch"
                    x: 16
                    width: content.width - 32
                    height: 44
                    topPadding: 0
                    bottomPadding: 0
                    iconName: "search"
                    placeholderText: "Search properties..."
                    font.pixelSize: 14
                    text: screenState.query
                    onTextEdited: screenState.setSearchText(searchField.text)
                    background: Rectangle {
                        radius: 12
                        color: AppContext.theme.card
                    }
                }

                ListView {
                    id: chips
                    objectName: "typeChips"
                    width: content.width
                    height: 44
                    leftMargin: 16
                    rightMargin: 16
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: screenState.typeChips

                    delegate: AbstractButton {
                        id: chip
                        required property var modelData
                        readonly property bool selected: screenState.selectedType === chip.modelData.value
                        objectName: "typeChip_" + chip.modelData.label
                        y: (chips.height - chip.implicitHeight) / 2
                        implicitHeight: 34
                        implicitWidth: chip.implicitContentWidth + 28
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: chip.modelData.label
                        Keys.onReturnPressed: chip.clicked()
                        Keys.onEnterPressed: chip.clicked()
                        onClicked: screenState.chooseType(chip.modelData.value)
                        background: Rectangle {
                            radius: height / 2
                            color: chip.selected ? AppContext.theme.primary
                                                 : (AppContext.dark ? screenState.chipFillDark : screenState.chipFillLight)
                            Behavior on color {
                                ColorAnimation { duration: 180 }
                            }
                            FocusRing {
                                shown: chip.visualFocus
                                radius: height / 2
                            }
                        }
                        contentItem: KavriText {
                            objectName: "typeChipLabel"
                            text: chip.modelData.label
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: chip.selected ? AppContext.theme.onDark
                                                 : (AppContext.dark ? screenState.chipTextDark : screenState.chipTextLight)
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            Behavior on color {
                                ColorAnimation { duration: 180 }
                            }
                        }
                    }
                }

                // Loading: four placeholder cards.
                Column {
                    objectName: "propertiesShimmer"
                    x: 16
                    width: content.width - 32
                    spacing: 12
                    visible: screenState.phase === "loading"

                    Repeater {
                        model: 4

                        Shimmer {
                            required property int index
                            width: parent.width
                            height: 280
                            radius: 16
                        }
                    }
                }

                KavriText {
                    objectName: "propertiesError"
                    x: 16
                    width: content.width - 32
                    visible: screenState.phase === "error"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screenState.errorText
                }

                EmptyState {
                    objectName: "propertiesEmpty"
                    width: content.width
                    visible: screenState.emptyShown
                    icon: "home"
                    iconSize: 64
                    message: "No properties listed yet."

                    PrimaryButton {
                        objectName: "listPropertyButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.max(180, addLabel.advanceWidth + 56)
                        height: Math.max(46, implicitHeight)
                        text: "List a Property"
                        onClicked: screenState.addProperty()
                        contentItem: Item {
                            implicitHeight: 20

                            Row {
                                anchors.centerIn: parent
                                spacing: 6

                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "add"
                                    size: 18
                                    color: AppContext.theme.buttonText
                                }
                                KavriText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "List a Property"
                                    color: AppContext.theme.buttonText
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                }
                            }
                        }

                        TextMetrics {
                            id: addLabel
                            font.family: AppContext.theme.fontFamily
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            text: "List a Property"
                        }
                    }
                }

                Column {
                    objectName: "propertyCards"
                    x: 16
                    width: content.width - 32
                    spacing: 12
                    visible: screenState.phase === "loaded"

                    Repeater {
                        model: screenState.cards

                        PropertyCard {
                            required property var record
                            width: parent.width
                            entry: record
                            onClicked: screenState.openProperty(record.id)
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
}
