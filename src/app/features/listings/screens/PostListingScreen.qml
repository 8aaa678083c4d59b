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

    header: PostListingAppBar {
        screenState: screenState
        form: form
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
        PostPhotoStrip {
            width: form.columnWidth
            screenState: screenState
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
        PostCategoryChips {
            width: form.columnWidth
            screenState: screenState
            dark: root.dark
        }

        Gap { size: 20 }
        PostDetailsCard {
            width: form.columnWidth
            screenState: screenState
        }

        Gap { size: 16 }
        PostPriceCard {
            width: form.columnWidth
            screenState: screenState
            dark: root.dark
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
        PostSendButton {
            width: form.columnWidth
            screenState: screenState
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
