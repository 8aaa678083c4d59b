pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The form that posts a product for sale: photos, category, title and description, price with its
// currency, condition, place and stock, and the two send controls. PostListingScreenState holds the
// form's logic; the text fields show the kept form's texts and pass each change on.
Page {
    id: root
    objectName: "postListingScreen"

    readonly property bool dark: AppContext.dark

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    PostListingScreenState {
        id: screenState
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
            text: "Post a Listing"
            color: AppContext.theme.appBarForeground
            font.pixelSize: 17
            font.weight: Font.Bold
        }
        ToolButton {
            id: postButton
            objectName: "postButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            height: 48
            enabled: screenState.canPost
            onClicked: screenState.submit()
            contentItem: KavriText {
                objectName: "postButtonLabel"
                text: "Post"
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

    // The add tile: an add-photo icon over the count of photos.
    component AddPhotoTile: AbstractButton {
        id: addTile

        property string counter
        property color cardColor

        width: 88
        height: 88
        Accessible.name: "Add photos"
        Keys.onReturnPressed: addTile.clicked()
        Keys.onEnterPressed: addTile.clicked()
        background: Rectangle {
            radius: 12
            color: addTile.cardColor
            border.width: 1.5
            border.color: AppContext.theme.accentDisabled

            FocusRing {
                shown: addTile.visualFocus
                radius: 15
            }
        }
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: 4

                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "add_photo_alternate"
                    size: 26
                    color: AppContext.theme.primary
                }
                KavriText {
                    objectName: "photoCounter"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: addTile.counter
                    color: AppContext.theme.primary
                    font.pixelSize: 11
                }
            }
        }
    }

    // One photo: grey with a spinner until its picture is decoded, the remove control, and "Cover"
    // on the first.
    component PhotoThumb: Item {
        id: thumb

        property var photo
        property bool cover: false
        property color placeholder
        property color coverBackdrop
        signal removeRequested()

        width: 88
        height: 88

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: thumb.placeholder
            visible: !picture.ready

            Spinner {
                anchors.centerIn: parent
                size: 18
                stroke: 2
            }
        }
        PhotoThumbImage {
            id: picture
            objectName: "thumbImage"
            anchors.fill: parent
            radius: 12
            photo: thumb.photo
        }
        Rectangle {
            objectName: "coverLabel"
            visible: thumb.cover
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 4
            width: coverText.implicitWidth + 12
            height: coverText.implicitHeight + 4
            radius: 6
            color: thumb.coverBackdrop

            KavriText {
                id: coverText
                anchors.centerIn: parent
                text: "Cover"
                color: AppContext.theme.onDark
                font.pixelSize: 9
                font.weight: Font.DemiBold
            }
        }
        AbstractButton {
            id: removeButton
            objectName: "removePhotoButton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 4
            width: 20
            height: 20
            Accessible.name: "Remove photo"
            onClicked: thumb.removeRequested()
            background: Rectangle {
                radius: 10
                color: AppContext.theme.darkPage

                FocusRing {
                    shown: removeButton.visualFocus
                    radius: 13
                }
            }
            contentItem: Icon {
                name: "close"
                size: 12
                color: AppContext.theme.onDark
            }
        }
    }

    FormColumn {
        id: form
        objectName: "postForm"
        anchors.fill: parent

        SectionLabel {
            text: "Photos"
        }
        Gap { size: 12 }
        // The add tile, then the photos in the form's order.
        Flickable {
            id: photoStrip
            objectName: "photoRow"

            readonly property bool mirrored: photoStrip.LayoutMirroring.enabled

            // A Flickable's content does not mirror: right to left the row keeps to the right edge
            // and the strip shows that end, where the add tile is, whenever the row changes.
            function showStart() {
                photoStrip.contentX = photoStrip.mirrored ? Math.max(0, photoStrip.contentWidth - photoStrip.width) : 0;
            }

            width: form.columnWidth
            height: 96
            contentWidth: Math.max(photoStrip.width, photoRow.width)
            contentHeight: 96
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            onContentWidthChanged: if (photoStrip.mirrored) photoStrip.showStart()
            onWidthChanged: if (photoStrip.mirrored) photoStrip.showStart()
            onMirroredChanged: photoStrip.showStart()

            Row {
                id: photoRow
                x: photoStrip.mirrored ? photoStrip.contentWidth - photoRow.width : 0
                y: 4
                spacing: 10

                AddPhotoTile {
                    objectName: "addPhotoTile"
                    counter: screenState.photoCounter
                    cardColor: AppContext.theme.card
                    onClicked: screenState.pickImages()
                }
                Repeater {
                    objectName: "photoThumbs"
                    model: screenState.photos

                    PhotoThumb {
                        required property int index
                        required property var record

                        objectName: "photoThumb" + index
                        photo: record
                        cover: index === 0
                        placeholder: screenState.thumbPlaceholder
                        coverBackdrop: screenState.coverBackdrop
                        onRemoveRequested: screenState.removeImage(index)
                    }
                }
            }
        }

        Gap { size: 20 }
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
                    onClicked: screenState.chooseCategory(modelData.id, modelData.name)
                }
            }
        }

        Gap { size: 20 }
        FormCard {
            width: form.columnWidth

            FormField {
                id: titleField
                objectName: "titleField"
                value: screenState.title
                width: parent.width
                label: "Title"
                required: true
                hint: "e.g. Samsung Galaxy S24 Ultra"
                onEdited: text => screenState.setTitle(text)
                onSubmitted: screenState.submit()
            }
            KavriDivider {}
            FormField {
                id: descriptionField
                objectName: "descriptionField"
                value: screenState.description
                width: parent.width
                label: "Description"
                hint: "Describe your item — condition, features, reason for selling..."
                lines: 4
                inputHints: Qt.ImhMultiLine
                onEdited: text => screenState.setDescription(text)
            }
        }

        Gap { size: 16 }
        FormCard {
            width: form.columnWidth

            // The price row: the currency drop-down and the digits-only price.
            Column {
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
                        text: screenState.price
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
            Column {
                id: conditionBlock
                width: parent.width
                padding: 16
                spacing: 10

                FieldLabel {
                    text: "Condition"
                }
                Flow {
                    objectName: "conditionChips"
                    width: conditionBlock.width - 32
                    spacing: 8

                    Repeater {
                        model: screenState.conditions

                        ChoiceChip {
                            required property string modelData

                            objectName: "conditionChip_" + modelData
                            text: modelData
                            selected: screenState.condition === modelData
                            idleFill: "transparent"
                            idleBorder: AppContext.theme.outlinedBorder
                            idleText: root.dark ? AppContext.theme.mutedText : AppContext.theme.outlinedText
                            onClicked: screenState.setCondition(modelData)
                        }
                    }
                }
            }
        }

        Gap { size: 16 }
        FormCard {
            width: form.columnWidth

            FormField {
                id: locationField
                objectName: "locationField"
                value: screenState.location
                width: parent.width
                label: "Location"
                hint: "e.g. Kampala, Nakasero"
                icon: "location_on"
                onEdited: text => screenState.setLocation(text)
                onSubmitted: screenState.submit()
            }
        }

        Gap { size: 16 }
        FormCard {
            width: form.columnWidth

            FormField {
                id: stockField
                objectName: "stockField"
                value: screenState.stock
                width: parent.width
                label: "Quantity in stock (optional)"
                hint: "e.g. 50 — leave blank for a single item"
                icon: "inventory_2"
                inputHints: Qt.ImhDigitsOnly
                onEdited: text => screenState.setStock(text)
                onSubmitted: screenState.submit()
            }
        }

        Gap { size: 24 }
        Button {
            id: sendButton
            objectName: "sendButton"
            width: form.columnWidth
            height: 54
            topInset: 0
            bottomInset: 0
            enabled: screenState.canPost
            text: "Post for Free"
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
                    objectName: "sendLabel"
                    anchors.centerIn: parent
                    visible: !screenState.submitting
                    text: sendButton.text
                    color: AppContext.theme.buttonText
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Spinner {
                    objectName: "sendSpinner"
                    anchors.centerIn: parent
                    visible: screenState.submitting
                    color: AppContext.theme.buttonText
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
            text: "100% free · No commission"
            color: AppContext.theme.mutedText
            font.pixelSize: 12
        }
        Gap { size: 16 }
    }
}
