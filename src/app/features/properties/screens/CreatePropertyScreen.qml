pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The form that lists a property: type, title and description, price with its currency, place,
// and the room counters. CreatePropertyScreenState holds the logic; the fields open on the kept
// form and pass each change on.
Page {
    id: root
    objectName: "createPropertyScreen"

    readonly property bool dark: AppContext.dark

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    CreatePropertyScreenState {
        id: screenState
        onFieldsLoaded: {
            titleField.setText(screenState.title);
            descriptionField.setText(screenState.description);
            priceInput.text = screenState.price;
            cityField.setText(screenState.city);
            countryField.setText(screenState.country);
            addressField.setText(screenState.address);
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
            text: "List a Property"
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

    // A labelled text field without a frame, with an optional leading icon; more than one line
    // makes it a multi-line input.
    component FormField: StartColumn {
        id: formField

        property string label
        property string hint
        property bool required: false
        property int lines: 1
        property string icon

        signal edited(string text)
        signal submitted()

        // Shows a text without reporting it as an edit.
        function setText(text: string) {
            if (formField.lines > 1)
                area.text = text;
            else
                line.text = text;
        }

        padding: 16
        spacing: 6

        FieldLabel {
            text: formField.label
            required: formField.required
        }
        Row {
            width: formField.width - 32
            spacing: 8

            Icon {
                visible: formField.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: formField.icon
                size: 18
                color: AppContext.theme.mutedText
            }
            TextField {
                id: line
                objectName: formField.objectName + "Input"
                horizontalAlignment: TextInput.AlignLeft
                visible: formField.lines === 1
                width: parent.width - (formField.icon !== "" ? 26 : 0)
                padding: 0
                topPadding: 4
                bottomPadding: 4
                background: null
                placeholderText: formField.hint
                placeholderTextColor: AppContext.theme.mutedText
                color: AppContext.theme.text
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 14
                onTextEdited: formField.edited(line.text)
                onAccepted: formField.submitted()
            }
            Flickable {
                visible: formField.lines > 1
                width: parent.width
                height: Math.min(area.implicitHeight, formField.lines * area.lineHeight + 8)
                contentHeight: area.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                TextArea.flickable: TextArea {
                    id: area
                    objectName: formField.objectName + "Area"
                    horizontalAlignment: TextEdit.AlignLeft
                    readonly property real lineHeight: area.font.pixelSize * 1.3
                    padding: 0
                    topPadding: 4
                    bottomPadding: 4
                    background: null
                    wrapMode: TextEdit.Wrap
                    placeholderText: formField.hint
                    placeholderTextColor: AppContext.theme.mutedText
                    color: AppContext.theme.text
                    font.family: AppContext.theme.fontFamily
                    font.pixelSize: 14
                    inputMethodHints: Qt.ImhMultiLine
                    onTextChanged: if (area.activeFocus) formField.edited(area.text)
                }
            }
        }
    }

    // A counter: the label, minus, the value ("—" for none) and plus.
    component PickerRow: Item {
        id: picker

        property string label
        property string value
        signal up()
        signal down()

        implicitHeight: 56

        KavriText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: picker.label
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            StepButton {
                objectName: picker.objectName + "Minus"
                glyph: "remove"
                tone: AppContext.theme.mutedText
                fill: AppContext.theme.surfaceVariant
                Accessible.name: picker.label + " fewer"
                onClicked: picker.down()
            }
            KavriText {
                objectName: picker.objectName + "Value"
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                horizontalAlignment: Text.AlignHCenter
                text: picker.value
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            StepButton {
                objectName: picker.objectName + "Plus"
                glyph: "add"
                tone: AppContext.theme.primary
                fill: AppContext.theme.accentTint
                Accessible.name: picker.label + " more"
                onClicked: picker.up()
            }
        }
    }

    component StepButton: AbstractButton {
        id: step

        property string glyph
        property color tone
        property color fill

        width: 32
        height: 32
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: step.clicked()
        Keys.onEnterPressed: step.clicked()
        background: Rectangle {
            radius: 8
            color: step.fill

            FocusRing {
                shown: step.visualFocus
                radius: 10
            }
        }
        contentItem: Icon {
            name: step.glyph
            size: 18
            color: step.tone
        }
    }

    FormColumn {
        id: form
        objectName: "propertyForm"
        anchors.fill: parent

        SectionLabel {
            text: "Property Type"
        }
        Gap { size: 12 }
        Flow {
            objectName: "typeChips"
            width: form.columnWidth
            spacing: 8

            Repeater {
                model: screenState.typeOptions

                AbstractButton {
                    id: chip
                    required property var modelData
                    readonly property bool selected: screenState.propertyType === chip.modelData.value
                    readonly property color idleTone: AppContext.theme.mutedText
                    objectName: "typeChip_" + chip.modelData.value
                    implicitHeight: 38
                    implicitWidth: chip.implicitContentWidth + 28
                    leftPadding: 14
                    rightPadding: 14
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: chip.modelData.label
                    Keys.onReturnPressed: chip.clicked()
                    Keys.onEnterPressed: chip.clicked()
                    onClicked: screenState.setType(chip.modelData.value)
                    background: Rectangle {
                        radius: 12
                        color: chip.selected ? AppContext.theme.primary
                                             : (root.dark ? screenState.chipFillDark : screenState.chipFillLight)
                        border.width: 1
                        border.color: chip.selected ? AppContext.theme.primary
                                                    : (root.dark ? screenState.chipBorderDark : screenState.chipBorderLight)
                        Behavior on color {
                            ColorAnimation { duration: 180 }
                        }
                        Behavior on border.color {
                            ColorAnimation { duration: 180 }
                        }
                        FocusRing {
                            shown: chip.visualFocus
                            radius: 14
                        }
                    }
                    contentItem: Row {
                        spacing: 6

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: chip.modelData.icon
                            size: 18
                            color: chip.selected ? AppContext.theme.onDark : chip.idleTone
                        }
                        KavriText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.label
                            color: chip.selected ? AppContext.theme.onDark : chip.idleTone
                            font.pixelSize: 13
                            font.weight: Font.Medium
                        }
                    }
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
                label: "Title"
                required: true
                hint: "e.g. 3-Bedroom House in Kololo"
                onEdited: text => screenState.setTitle(text)
                onSubmitted: screenState.submit()
            }
            KavriDivider {}
            FormField {
                id: descriptionField
                objectName: "descriptionField"
                width: parent.width
                label: "Description"
                hint: "Describe the property, key features, nearby amenities..."
                lines: 4
                onEdited: text => screenState.setDescription(text)
            }
        }
        Gap { size: 16 }
        FormCard {
            width: form.columnWidth

            StartColumn {
                id: priceBlock
                width: parent.width
                padding: 16
                spacing: 6

                FieldLabel {
                    text: "Price"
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
        }
        Gap { size: 16 }
        FormCard {
            width: form.columnWidth

            FormField {
                id: cityField
                objectName: "cityField"
                width: parent.width
                label: "City"
                required: true
                hint: "e.g. Kampala"
                icon: "location_city"
                onEdited: text => screenState.setCity(text)
                onSubmitted: screenState.submit()
            }
            KavriDivider {}
            FormField {
                id: countryField
                objectName: "countryField"
                width: parent.width
                label: "Country"
                hint: "e.g. Uganda"
                icon: "flag"
                onEdited: text => screenState.setCountry(text)
                onSubmitted: screenState.submit()
            }
            KavriDivider {}
            FormField {
                id: addressField
                objectName: "addressField"
                width: parent.width
                label: "Address"
                hint: "Plot 12, Kololo Hill Drive"
                icon: "home"
                onEdited: text => screenState.setAddress(text)
                onSubmitted: screenState.submit()
            }
        }
        Gap { size: 16 }
        FormCard {
            width: form.columnWidth

            PickerRow {
                objectName: "bedrooms"
                width: parent.width
                label: "Bedrooms"
                value: screenState.bedroomsText
                onUp: screenState.bedroomsUp()
                onDown: screenState.bedroomsDown()
            }
            KavriDivider {}
            PickerRow {
                objectName: "bathrooms"
                width: parent.width
                label: "Bathrooms"
                value: screenState.bathroomsText
                onUp: screenState.bathroomsUp()
                onDown: screenState.bathroomsDown()
            }
        }
        Gap { size: 24 }
        Button {
            id: sendButton
            objectName: "publishPropertyButton"
            width: form.columnWidth
            height: 54
            topInset: 0
            bottomInset: 0
            enabled: screenState.canPublish
            text: "Publish Property"
            onClicked: screenState.submit()
            Keys.onReturnPressed: screenState.submit()
            Keys.onEnterPressed: screenState.submit()
            background: Rectangle {
                radius: AppContext.theme.buttonRadius
                color: AppContext.theme.buttonBackground
                opacity: sendButton.enabled ? 1 : 0.35

                FocusRing {
                    shown: sendButton.visualFocus
                    radius: AppContext.theme.buttonRadius + 3
                }
            }
            contentItem: Item {
                KavriText {
                    objectName: "publishLabel"
                    anchors.centerIn: parent
                    visible: !screenState.submitting
                    text: sendButton.text
                    color: AppContext.theme.buttonText
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Spinner {
                    objectName: "publishSpinner"
                    anchors.centerIn: parent
                    visible: screenState.submitting
                    color: AppContext.theme.buttonText
                    size: 22
                    stroke: 2
                }
            }
        }
        Gap { size: 24 }
    }
}
