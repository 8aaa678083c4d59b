pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The form that creates a business page or opens a shop. The wording, the rules and what is sent
// are decided by CreateBusinessScreenState.
Page {
    id: root
    objectName: "createBusinessScreen"

    required property bool isShop

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    CreateBusinessScreenState {
        id: screenState
        isShop: root.isShop
    }

    component SectionHeader: SectionHeading {
        topPadding: 20
        bottomPadding: 8
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    // A white (dark: dark surface) box of radius 16 with an inner margin of 16.
    component Card: Rectangle {
        id: card
        default property alias content: cardColumn.data
        width: parent ? parent.width : 0
        height: cardColumn.implicitHeight + 32
        radius: 16
        color: AppContext.theme.card

        Column {
            id: cardColumn
            x: 16
            y: 16
            width: card.width - 32
            spacing: 12
        }
    }

    // A labelled borderless field: label above, optional icon in front.
    component LabelledField: Column {
        id: labelled
        property string key
        property string label
        property string hint
        property string iconName
        property int lines: 1
        property int hints: Qt.ImhNone
        width: parent ? parent.width : 0
        spacing: 4

        KavriText {
            width: labelled.width
            text: labelled.label
            color: AppContext.theme.mutedText
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        Row {
            width: labelled.width
            spacing: 8
            Icon {
                visible: labelled.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: labelled.iconName
                size: 18
                color: AppContext.theme.mutedText
            }
            TextArea {
                objectName: "field_" + labelled.key
                horizontalAlignment: TextEdit.AlignLeft
                width: labelled.width - (labelled.iconName.length > 0 ? 26 : 0)
                height: labelled.lines > 1 ? 20 * labelled.lines + 12 : implicitHeight
                leftPadding: 0
                rightPadding: 0
                topPadding: 6
                bottomPadding: 6
                background: null
                wrapMode: labelled.lines > 1 ? TextEdit.Wrap : TextEdit.NoWrap
                placeholderText: labelled.hint
                placeholderTextColor: AppContext.theme.mutedText
                color: AppContext.theme.text
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 14
                inputMethodHints: labelled.hints
                text: screenState.fields[labelled.key] ?? ""
                onTextChanged: screenState.setField(labelled.key, text.replace(/\n/g, labelled.lines > 1 ? "\n" : ""))
                // A one-line field takes no line break: Enter submits the form, as its main button does.
                Keys.onReturnPressed: event => {
                    event.accepted = labelled.lines === 1;
                    if (event.accepted)
                        screenState.submit();
                }
            }
        }
    }

    // One social link: a tinted tile with the platform's icon beside a field labelled by its name.
    component SocialField: Row {
        id: social
        required property var modelData
        width: parent ? parent.width : 0
        spacing: 12

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 8
            color: Qt.alpha(social.modelData.color, 0.12)
            Icon {
                anchors.centerIn: parent
                name: social.modelData.icon
                size: 17
                color: social.modelData.color
            }
        }
        Column {
            width: social.width - 44
            KavriText {
                text: social.modelData.name
                color: social.modelData.color
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            TextField {
                objectName: "field_" + social.modelData.key
                horizontalAlignment: TextInput.AlignLeft
                width: parent.width
                leftPadding: 0
                topPadding: 4
                bottomPadding: 4
                background: null
                placeholderText: social.modelData.hint
                placeholderTextColor: AppContext.theme.mutedText
                color: AppContext.theme.text
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 14
                text: screenState.fields[social.modelData.key] ?? ""
                onTextEdited: screenState.setField(social.modelData.key, text)
            }
        }
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppContext.theme.appBarBackground

        ToolButton {
            id: closeButton
            objectName: "createCloseButton"
            readonly property bool backControl: true
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Close"
            contentItem: Icon {
                name: "close"
                color: AppContext.theme.appBarForeground
            }
            onClicked: AppContext.router.pop()
        }
        KavriText {
            objectName: "createTitle"
            anchors.left: closeButton.right
            anchors.leftMargin: 8
            anchors.right: createButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: screenState.title
            elide: Text.ElideRight
            color: AppContext.theme.appBarForeground
            font.pixelSize: 17
            font.bold: true
        }
        LinkText {
            id: createButton
            objectName: "createAppBarButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Create"
            size: 15
            font.bold: true
            enabled: !screenState.busy
            color: screenState.nameReady ? AppContext.theme.primary : AppContext.theme.mutedText
            onClicked: screenState.submit()
        }
    }

    Flickable {
        id: scroller
        objectName: "createScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: form
            x: 16
            y: 16
            width: scroller.width - 32

            SectionHeader {
                objectName: "firstSectionTitle"
                topPadding: 0
                text: screenState.firstSectionTitle
            }
            Card {
                LabelledField {
                    key: "name"
                    label: screenState.nameLabel
                    hint: screenState.nameHint
                }
                KavriDivider {}
                LabelledField {
                    key: "description"
                    label: "Description *"
                    hint: screenState.descriptionHint
                    lines: 4
                }
            }

            SectionHeader { text: "Business setup" }
            Card {
                Column {
                    width: parent.width
                    spacing: 4
                    KavriText {
                        text: "Business type *"
                        color: AppContext.theme.mutedText
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }
                    BusinessTypeField {
                        objectName: "businessTypeField"
                        width: parent.width
                        form: screenState.extras
                    }
                }
                KavriText {
                    objectName: "categoryLine"
                    visible: screenState.extras.businessType.length > 0
                    width: parent.width
                    text: "KAVRI category: " + screenState.extras.category
                    color: AppContext.theme.primary
                    font.pixelSize: 12
                }
                PhotoButton {
                    objectName: "photoButton"
                    width: parent.width
                    text: screenState.photoLabel
                    onClicked: screenState.extras.pickPhoto()
                }
                OpeningHoursRow {
                    form: screenState.extras
                    page: root
                }
                OpenDayChips {
                    width: parent.width
                    form: screenState.extras
                }
                LabelledField {
                    key: "delivery"
                    label: "Delivery / service areas"
                    hint: "e.g. Downtown, 10 km radius…"
                }
            }

            SectionHeader { text: "Contact" }
            Card {
                LabelledField {
                    key: "phone"
                    label: "Phone"
                    hint: "+256 700 000 000"
                    iconName: "phone"
                    hints: Qt.ImhDialableCharactersOnly
                }
                KavriDivider {}
                LabelledField {
                    key: "whatsapp"
                    label: "WhatsApp"
                    hint: "+256 700 000 000"
                    iconName: "chat_bubble_outline"
                    hints: Qt.ImhDialableCharactersOnly
                }
                KavriDivider {}
                LabelledField {
                    key: "email"
                    label: "Email"
                    hint: "hello@yourbusiness.com"
                    iconName: "mail_outline"
                    hints: Qt.ImhEmailCharactersOnly
                }
                KavriDivider {}
                LabelledField {
                    key: "website"
                    label: "Website"
                    hint: "https://yourbusiness.com"
                    iconName: "language"
                    hints: Qt.ImhUrlCharactersOnly
                }
            }

            SectionHeader { text: "Location" }
            Card {
                LabelledField {
                    key: "city"
                    label: "City"
                    hint: "e.g. Kampala"
                    iconName: "location_city"
                }
                KavriDivider {}
                LabelledField {
                    key: "country"
                    label: "Country"
                    hint: "e.g. Uganda"
                    iconName: "flag"
                }
                KavriDivider {}
                LabelledField {
                    key: "address"
                    label: "Address"
                    hint: "Plot 45, Kampala Road"
                    iconName: "place"
                }
            }

            SectionHeader {
                bottomPadding: 2
                text: "Social Media"
            }
            KavriText {
                width: parent.width
                bottomPadding: 8
                text: "Connect your social platforms to grow your audience"
                color: AppContext.theme.mutedText
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
            Card {
                Repeater {
                    model: screenState.socialFields
                    delegate: SocialField {}
                }
            }

            Gap { size: 24 }
            PrimaryButton {
                objectName: "createSubmitButton"
                width: parent.width
                height: 54
                implicitHeight: 54
                text: screenState.submitLabel
                busy: screenState.busy
                busyOpacity: 0.35
                font.pixelSize: 16
                font.bold: true
                onClicked: screenState.submit()
            }
            Gap { size: 12 }
            KavriText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Free to list · Get discovered locally"
                color: AppContext.theme.mutedText
                font.pixelSize: 12
            }
        }
    }
}
