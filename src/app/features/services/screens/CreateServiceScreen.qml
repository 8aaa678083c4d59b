pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// "Offer a Service": category, title and description, starting price with its currency, service
// area, and the two publish controls. CreateServiceScreenState holds the form's logic; the text
// fields open with what the kept form holds and pass each change on.
Page {
    id: root
    objectName: "createServiceScreen"

    readonly property bool dark: AppContext.dark

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    CreateServiceScreenState {
        id: screenState
        onFieldsCleared: {
            titleField.clear();
            descriptionField.clear();
            priceInput.clear();
            areaField.clear();
        }
    }

    header: Rectangle {
        objectName: "appBar"
        implicitHeight: 56
        color: AppContext.theme.appBarBackground

        ToolButton {
            objectName: "closeButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            Accessible.name: "Close"
            // Alt+Left and the mouse's back button close the form too.
            readonly property bool backControl: true
            contentItem: Icon {
                name: "close"
                size: 24
                color: AppContext.theme.appBarForeground
            }
            onClicked: screenState.close()
        }
        KavriText {
            objectName: "appBarTitle"
            anchors.left: parent.left
            anchors.leftMargin: 60
            anchors.verticalCenter: parent.verticalCenter
            text: "Offer a Service"
            color: AppContext.theme.appBarForeground
            font.pixelSize: 17
            font.weight: Font.Bold
        }
        ToolButton {
            objectName: "publishButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            height: 48
            enabled: screenState.canPublish
            onClicked: screenState.submit()
            contentItem: KavriText {
                objectName: "publishButtonLabel"
                text: "Publish"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: screenState.valid ? AppContext.theme.primary : AppContext.theme.mutedText
                font.pixelSize: 15
                font.weight: Font.Bold
            }
        }
        Rectangle {
            visible: form.contentY > 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.bottom
            height: 1
            color: AppContext.theme.appBarHairline
        }
    }

    FormColumn {
        id: form
        objectName: "serviceForm"
        anchors.fill: parent

        SectionLabel {
            text: "Category"
        }
        Gap { size: 12 }
        Item {
            objectName: "categoryLoading"
            visible: screenState.categoriesLoading
            width: form.columnWidth
            height: 40

            Spinner {
                anchors.centerIn: parent
                size: 20
                stroke: 2
            }
        }
        Flow {
            objectName: "categoryChips"
            visible: !screenState.categoriesLoading
            width: form.columnWidth
            spacing: 8

            Repeater {
                model: screenState.categories

                ChoiceChip {
                    required property var modelData

                    objectName: "categoryChip_" + modelData.name
                    text: modelData.name
                    selected: screenState.categoryId === modelData.id
                    idleFill: AppContext.theme.inputFill
                    idleBorder: AppContext.theme.outlinedBorder
                    idleText: root.dark ? AppContext.theme.mutedText : AppContext.theme.outlinedText
                    onClicked: screenState.chooseCategory(modelData.id)
                }
            }
        }

        Gap { size: 20 }
        FormCard {
            width: form.columnWidth

            FormField {
                id: titleField
                objectName: "titleField"
                width: parent.width
                label: "Service Title"
                required: true
                hint: "e.g. Professional Graphic Design"
                value: screenState.keptTitle
                onEdited: text => screenState.setTitle(text)
                onSubmitted: screenState.submit()
            }
            KavriDivider {}
            FormField {
                id: descriptionField
                objectName: "descriptionField"
                width: parent.width
                label: "Description"
                hint: "Describe your expertise, what you offer, and why clients should choose you..."
                lines: 4
                inputHints: Qt.ImhMultiLine
                value: screenState.keptDescription
                onEdited: text => screenState.setDescription(text)
            }
        }

        Gap { size: 16 }
        FormCard {
            width: form.columnWidth

            // The price row: the currency drop-down and the digits-only price.
            Column {
                id: priceBlock
                objectName: "priceField"
                width: parent.width
                padding: 16
                spacing: 6

                FieldLabel {
                    text: "Starting Price"
                    required: true
                }
                Row {
                    width: priceBlock.width - 32
                    spacing: 8

                    ComboBox {
                        id: currencyBox
                        objectName: "currencyBox"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 96
                        implicitHeight: 36
                        topInset: 0
                        bottomInset: 0
                        model: screenState.currencies
                        currentIndex: screenState.currencyIndex
                        onActivated: index => screenState.setCurrency(screenState.currencies[index])
                        flat: true
                        contentItem: KavriText {
                            objectName: "currencyText"
                            leftPadding: 4
                            text: screenState.currency
                            verticalAlignment: Text.AlignVCenter
                            color: AppContext.theme.primary
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        delegate: PopupEntry {
                            id: currencyItem

                            required property int index
                            required property string modelData

                            objectName: "currency_" + modelData
                            width: currencyBox.width
                            highlighted: currencyBox.highlightedIndex === index
                            contentItem: KavriText {
                                text: currencyItem.modelData
                                color: AppContext.theme.text
                                font.pixelSize: 14
                            }
                        }
                        popup.background: Rectangle {
                            radius: 8
                            color: AppContext.theme.card
                            border.width: 1
                            border.color: AppContext.theme.outlinedBorder
                        }
                    }
                    TextField {
                        id: priceInput
                        objectName: "priceFieldInput"
                        horizontalAlignment: TextInput.AlignLeft
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - currencyBox.width - 8
                        padding: 0
                        topPadding: 4
                        bottomPadding: 4
                        background: null
                        text: screenState.keptPrice
                        placeholderText: "0"
                        placeholderTextColor: AppContext.theme.mutedText
                        color: AppContext.theme.text
                        font.family: AppContext.theme.fontFamily
                        font.pixelSize: 14
                        inputMethodHints: Qt.ImhDigitsOnly
                        validator: DigitsOnlyValidator {}
                        onTextEdited: screenState.setPrice(priceInput.text)
                        onAccepted: screenState.submit()
                    }
                }
            }
            KavriDivider {}
            FormField {
                id: areaField
                objectName: "serviceAreaField"
                width: parent.width
                label: "Service Area"
                hint: "e.g. Kampala, Remote, Nationwide"
                icon: "location_on"
                value: screenState.keptServiceArea
                onEdited: text => screenState.setServiceArea(text)
                onSubmitted: screenState.submit()
            }
        }

        Gap { size: 24 }
        Button {
            id: sendButton
            objectName: "publishServiceButton"
            width: form.columnWidth
            height: 54
            topInset: 0
            bottomInset: 0
            enabled: screenState.canPublish
            text: "Publish Service"
            onClicked: screenState.submit()
            Keys.onReturnPressed: screenState.submit()
            Keys.onEnterPressed: screenState.submit()
            background: Rectangle {
                radius: AppContext.theme.buttonRadius
                color: AppContext.theme.primary
                opacity: sendButton.enabled ? 1 : 0.35

                FocusRing {
                    shown: sendButton.visualFocus
                    radius: AppContext.theme.buttonRadius + 3
                }
            }
            contentItem: Item {
                KavriText {
                    objectName: "publishServiceLabel"
                    anchors.centerIn: parent
                    visible: !screenState.submitting
                    text: sendButton.text
                    color: AppContext.theme.onPrimary
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Spinner {
                    objectName: "publishSpinner"
                    anchors.centerIn: parent
                    visible: screenState.submitting
                    color: AppContext.theme.onPrimary
                    size: 22
                    stroke: 2
                }
            }
        }
        Gap { size: 12 }
        KavriText {
            objectName: "freeNote"
            width: form.columnWidth
            horizontalAlignment: Text.AlignHCenter
            text: "Free to list · No commission"
            color: AppContext.theme.mutedText
            font.pixelSize: 12
        }
        Gap { size: 16 }
    }
}
