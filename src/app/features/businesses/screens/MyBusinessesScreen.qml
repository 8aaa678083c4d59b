pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The signed-in user's business pages: a card per page with its logo, name, type and city, and an
// edit button; without any, the way to create one.
Page {
    id: root
    objectName: "myBusinessesScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    MyBusinessesScreenState {
        id: screenState
    }

    header: KavriAppBar {
        title: "My businesses"
        scrolledUnder: !list.atYBeginning
    }

    Spinner {
        objectName: "myBusinessesSpinner"
        anchors.centerIn: parent
        visible: screenState.loading
    }

    Column {
        objectName: "myBusinessesEmpty"
        anchors.centerIn: parent
        visible: screenState.emptyShown
        spacing: 10

        KavriText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "No businesses yet."
            color: AppContext.theme.mutedText
        }
        PrimaryButton {
            objectName: "createBusinessButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            text: "Create a business"
            onClicked: screenState.createBusiness()
        }
    }

    ListView {
        id: list
        objectName: "myBusinessesList"
        anchors.fill: parent
        visible: !screenState.loading && !screenState.emptyShown
        topMargin: 16
        bottomMargin: 16
        spacing: 10
        model: screenState.rows
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: AbstractButton {
            id: entry

            required property var record

            objectName: "myBusinessRow"
            x: 16
            width: list.width - 32
            height: 72
            padding: 0
            focusPolicy: Qt.StrongFocus
            Accessible.name: entry.record.name
            Keys.onReturnPressed: entry.clicked()
            Keys.onEnterPressed: entry.clicked()
            onClicked: screenState.openBusiness(entry.record.id)

            background: Rectangle {
                radius: 16
                color: AppContext.theme.card

                FocusRing {
                    shown: entry.visualFocus
                    radius: 18
                }
            }
            // Laid out directly on the button: the content has ids of its own.
            Item {
                anchors.fill: parent

                Rectangle {
                    id: avatar
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 20
                    color: AppContext.theme.avatarTint

                    Icon {
                        objectName: "myBusinessStoreIcon"
                        anchors.centerIn: parent
                        visible: entry.record.logoUrl === ""
                        name: "storefront"
                        size: 22
                        color: AppContext.theme.primary
                    }
                    NetworkImage {
                        anchors.fill: parent
                        visible: entry.record.logoUrl !== ""
                        avatar: true
                        radius: 20
                        source: entry.record.logoUrl
                    }
                }
                Column {
                    anchors.left: avatar.right
                    anchors.leftMargin: 16
                    anchors.right: editButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    KavriText {
                        objectName: "myBusinessName"
                        width: parent.width
                        text: entry.record.name
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    KavriText {
                        objectName: "myBusinessSubtitle"
                        width: parent.width
                        text: entry.record.subtitle
                        color: AppContext.theme.mutedText
                        font.pixelSize: 13
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                IconButton {
                    id: editButton
                    objectName: "myBusinessEdit"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "edit"
                    size: 20
                    Accessible.name: "Edit"
                    onClicked: screenState.edit(root, entry.record.id)
                }
            }
        }
    }
}
