pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri

// The search tab: the field and the Products / Services tabs on top, the category chips of the
// products tab, then the popular searches while the query is blank, else the result page on show.
// SearchScreenState decides what each part shows.
Page {
    id: root
    objectName: "searchScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    SearchScreenState {
        id: screenState
    }

    component Chip: AbstractButton {
        id: chip

        property bool selected: false
        property string iconName

        padding: 0
        implicitHeight: 34
        implicitWidth: chipRow.implicitWidth + 28
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: chip.clicked()
        Keys.onEnterPressed: chip.clicked()

        background: Rectangle {
            radius: 17
            color: chip.selected ? AppContext.theme.primary : AppContext.theme.surfaceVariant
            Behavior on color { ColorAnimation { duration: 200 } }

            FocusRing {
                shown: chip.visualFocus
                radius: 19
            }
        }
        Item {
            anchors.fill: parent

            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 4

                Icon {
                    visible: chip.iconName.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.iconName
                    size: 16
                    color: AppContext.theme.mutedText
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.text
                    font.pixelSize: 13
                    font.weight: chip.selected ? Font.DemiBold : Font.Normal
                    color: chip.selected ? AppContext.theme.onPrimary : AppContext.theme.text
                }
            }
        }
    }

    // The empty result of a page: a crossed-out search icon over the text, centred.
    component EmptyResult: Column {
        id: empty

        property string text

        spacing: 12

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "search_off"
            size: 56
            color: AppContext.theme.mutedText
        }
        KavriText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.text
            color: AppContext.theme.mutedText
            font.pixelSize: 15
        }
    }

    // Spinner, error, empty text or the results of one page.
    component ResultPage: Item {
        id: page

        // "products" or "services": the start of its parts' object names.
        property string name
        property string phase
        property string errorText
        property string emptyText
        default property alias content: holder.data

        Spinner {
            objectName: page.name + "Spinner"
            anchors.centerIn: parent
            visible: page.phase === "loading"
            size: 28
        }
        KavriText {
            objectName: page.name + "Error"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: page.phase === "error"
            text: page.errorText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        EmptyResult {
            objectName: page.name + "Empty"
            anchors.centerIn: parent
            visible: page.phase === "empty"
            text: page.emptyText
        }
        Item {
            id: holder
            anchors.fill: parent
            visible: page.phase === "results"
        }
    }

    header: Rectangle {
        implicitHeight: headerColumn.implicitHeight
        color: AppContext.theme.appBarBackground

        ColumnLayout {
            id: headerColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 4

            KavriTextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                iconName: "search"
                placeholderText: "Search products, services..."
                endPadding: clearButton.visible ? 44 : 16
                text: screenState.fieldText
                onTextEdited: screenState.onQueryChanged(searchField.text)

                IconButton {
                    id: clearButton
                    objectName: "searchClear"
                    visible: screenState.showClear
                    x: AppContext.rightToLeft ? 6 : parent.width - width - 6
                    anchors.verticalCenter: parent.verticalCenter
                    name: "close"
                    size: 20
                    onClicked: screenState.clearSearch()
                }
            }

            TabBar {
                id: tabs
                objectName: "searchTabs"
                Layout.fillWidth: true
                currentIndex: screenState.tabIndex
                onCurrentIndexChanged: screenState.tabIndex = tabs.currentIndex
                background: Item {}

                Repeater {
                    model: ["Products", "Services"]

                    TabButton {
                        required property string modelData
                        required property int index

                        objectName: "searchTab" + index
                        text: modelData
                        font.family: AppContext.theme.fontFamily
                        font.weight: Font.DemiBold
                        Material.foreground: tabs.currentIndex === index ? AppContext.theme.primary
                                                                          : AppContext.theme.mutedText
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            objectName: "searchCategories"
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            visible: screenState.showCategories
            orientation: ListView.Horizontal
            spacing: 8
            leftMargin: 16
            rightMargin: 16
            topMargin: 8
            bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: screenState.categoryChips

            delegate: Chip {
                required property var modelData
                required property int index

                objectName: "searchCategory" + index
                text: modelData.name
                selected: modelData.selected
                onClicked: screenState.selectCategory(index)
            }
        }

        Flickable {
            objectName: "popularSearches"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screenState.showPopular
            contentHeight: popular.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: popular
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                KavriText {
                    text: "Popular searches"
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Flow {
                    width: parent.width
                    spacing: 8

                    Repeater {
                        model: screenState.popularSearches

                        Chip {
                            required property string modelData
                            required property int index

                            objectName: "popularSearch" + index
                            text: modelData
                            iconName: "search"
                            onClicked: screenState.choosePopular(modelData)
                        }
                    }
                }
            }
        }

        SwipeView {
            id: pages
            objectName: "searchPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !screenState.showPopular
            clip: true
            currentIndex: screenState.tabIndex
            onCurrentIndexChanged: screenState.tabIndex = pages.currentIndex

            ResultPage {
                name: "products"
                phase: screenState.productsPhase
                errorText: screenState.productsError
                emptyText: "No products found."

                ProductGrid {
                    objectName: "searchProductGrid"
                    anchors.fill: parent
                    topMargin: 4
                    bottomMargin: 16
                    model: screenState.products
                }
            }
            ResultPage {
                name: "services"
                phase: screenState.servicesPhase
                errorText: screenState.servicesError
                emptyText: "No service providers found."

                ListView {
                    id: serviceList
                    objectName: "searchServiceList"
                    anchors.fill: parent
                    spacing: 12
                    topMargin: 8
                    bottomMargin: 16
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: screenState.services

                    delegate: ServiceCard {
                        required property var record

                        x: 16
                        width: serviceList.width - 32
                        service: record
                    }
                }
            }
        }
    }

    // The field takes the keyboard focus once the screen has first been shown.
    Component.onCompleted: Qt.callLater(searchField.forceActiveFocus)
}
