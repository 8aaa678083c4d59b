pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The "Create" tab: the offerings question for a signed-in seller who has none (or is changing
// them), else the ways of creating, the ones matching the seller's offerings first. What shows, the
// order and every action are decided by CreateHubScreenState.
Page {
    id: root
    objectName: "createHubScreen"

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    CreateHubScreenState {
        id: screenState
    }

    header: KavriAppBar {
        title: "Create"
        showBack: screenState.editing
        backHandled: true
        scrolledUnder: screenState.selector ? questionList.contentY > 0 : optionsList.contentY > 0
        onBack: screenState.stopEditing()
    }

    // A card that acts on a tap, Space or Enter, with the focus ring of the theme.
    component TappableCard: AbstractButton {
        id: tappable

        property color borderColor: "transparent"
        property real borderWidth: 0

        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: tappable.clicked()
        Keys.onEnterPressed: tappable.clicked()
        background: Rectangle {
            radius: AppContext.theme.cardRadius
            color: AppContext.theme.card
            border.color: tappable.borderColor
            border.width: tappable.borderWidth

            FocusRing {
                shown: tappable.visualFocus
                radius: AppContext.theme.cardRadius + 3
            }
        }
    }

    // One way of creating: the tinted icon square, the title over the subtitle, and at the end the
    // "Soon" badge, an arrow (signed in) or a lock.
    component OptionCard: TappableCard {
        id: card

        required property var modelData
        property bool signedIn: false

        objectName: "option-" + card.modelData.route
        width: parent ? parent.width : 0
        implicitHeight: 80
        borderColor: card.modelData.borderColor
        borderWidth: card.modelData.borderWidth
        Accessible.name: card.modelData.title

        // Beside the content item, which takes no ids.
        Item {
            anchors.fill: parent

            Rectangle {
                id: square
                objectName: "optionIcon"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                radius: 12
                color: Qt.alpha(card.modelData.color, 0.12)

                Icon {
                    anchors.centerIn: parent
                    name: card.modelData.icon
                    size: 24
                    color: card.modelData.color
                }
            }
            Column {
                anchors.left: square.right
                anchors.leftMargin: 14
                anchors.right: trailing.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                KavriText {
                    objectName: "optionTitle"
                    width: parent.width
                    text: card.modelData.title
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                KavriText {
                    width: parent.width
                    text: card.modelData.subtitle
                    elide: Text.ElideRight
                    color: Qt.alpha(AppContext.theme.text, 0.6)
                    font.pixelSize: 13
                }
            }
            Item {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: card.modelData.comingSoon ? soon.width : 16
                height: 20

                Rectangle {
                    id: soon
                    objectName: "optionSoon"
                    visible: card.modelData.comingSoon
                    anchors.verticalCenter: parent.verticalCenter
                    width: soonText.implicitWidth + 16
                    height: soonText.implicitHeight + 6
                    radius: height / 2
                    color: Qt.alpha(card.modelData.color, 0.12)

                    KavriText {
                        id: soonText
                        anchors.centerIn: parent
                        text: "Soon"
                        color: card.modelData.color
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
                Icon {
                    objectName: card.signedIn ? "optionArrow" : "optionLock"
                    visible: !card.modelData.comingSoon
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.signedIn ? "arrow_forward_ios" : "lock"
                    size: 16
                    color: AppContext.theme.mutedText
                }
            }
        }
    }

    // One offering of the question: chosen ones have an accent border and a filled check.
    component OfferingCard: TappableCard {
        id: offering

        required property var modelData
        property bool chosen: false

        objectName: "offering-" + offering.modelData.key
        width: parent ? parent.width : 0
        implicitHeight: 76
        borderColor: offering.chosen ? AppContext.theme.primary
                                     : AppContext.dark ? AppContext.theme.darkField : AppContext.theme.outlinedBorder
        borderWidth: offering.chosen ? 2 : 1.5
        Accessible.name: offering.modelData.label
        Accessible.checkable: true
        Accessible.checked: offering.chosen

        // Beside the content item, which takes no ids.
        Item {
            anchors.fill: parent

            Rectangle {
                id: badge
                objectName: "offeringIcon"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                radius: 12
                color: Qt.alpha(AppContext.theme.primary, 0.12)

                Icon {
                    anchors.centerIn: parent
                    name: offering.modelData.icon
                    size: 22
                    color: AppContext.theme.primary
                }
            }
            KavriText {
                anchors.left: badge.right
                anchors.leftMargin: 14
                anchors.right: mark.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: offering.modelData.label
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Icon {
                id: mark
                objectName: "offeringMark"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: offering.chosen ? "check_circle" : "radio_button_unchecked"
                size: 24
                color: offering.chosen ? AppContext.theme.primary : AppContext.theme.mutedText
            }
        }
    }

    // The options list.
    Flickable {
        id: optionsList
        objectName: "optionsList"
        visible: !screenState.selector
        anchors.fill: parent
        contentWidth: optionsList.width
        contentHeight: optionsColumn.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: optionsColumn
            x: 16
            y: 16
            width: optionsList.width - 32
            spacing: 12

            // Visitors: the sign-up banner.
            Rectangle {
                objectName: "signUpBanner"
                visible: !screenState.authenticated
                width: parent.width
                height: bannerRow.implicitHeight + 24
                radius: 12
                color: Qt.alpha(AppContext.theme.primary, 0.08)
                border.color: Qt.alpha(AppContext.theme.primary, 0.3)
                border.width: 1

                Icon {
                    id: bannerIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: "info_outline"
                    size: 20
                    color: AppContext.theme.primary
                }
                Row {
                    id: bannerRow
                    anchors.left: bannerIcon.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter

                    Column {
                        width: bannerRow.width - signUpLink.width
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        KavriText {
                            objectName: "signUpBannerTitle"
                            width: parent.width
                            text: "Sign up to start creating"
                            wrapMode: Text.Wrap
                            color: AppContext.theme.primary
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        KavriText {
                            width: parent.width
                            text: "A free account is required to post listings."
                            wrapMode: Text.Wrap
                            color: AppContext.theme.mutedText
                            font.pixelSize: 12
                        }
                    }
                    LinkText {
                        id: signUpLink
                        objectName: "bannerSignUp"
                        anchors.verticalCenter: parent.verticalCenter
                        padding: 8
                        text: "Sign Up"
                        size: 13
                        font.weight: Font.Bold
                        onClicked: screenState.signUp()
                    }
                }
            }

            // Signed in with offerings: what the seller offers, and "Edit".
            KavriCard {
                objectName: "youOfferCard"
                visible: screenState.chips.length > 0
                width: parent.width
                height: Math.max(offerColumn.implicitHeight, editLink.height) + 28

                StartColumn {
                    id: offerColumn
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    y: 14
                    width: parent.width - 32 - editLink.width
                    spacing: 8

                    KavriText {
                        text: "You offer"
                        color: AppContext.theme.mutedText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                    Flow {
                        width: parent.width
                        spacing: 6

                        Repeater {
                            model: screenState.chips

                            Rectangle {
                                id: chip
                                required property var modelData
                                objectName: "chip-" + chip.modelData.key
                                width: chipText.implicitWidth + 20
                                height: chipText.implicitHeight + 8
                                radius: height / 2
                                color: Qt.alpha(AppContext.theme.primary, 0.1)

                                KavriText {
                                    id: chipText
                                    objectName: "chipText"
                                    anchors.centerIn: parent
                                    text: chip.modelData.label
                                    color: AppContext.theme.primary
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                }
                LinkText {
                    id: editLink
                    objectName: "editOfferings"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 8
                    text: "Edit"
                    onClicked: screenState.edit()
                }
            }

            Repeater {
                model: screenState.options

                OptionCard {
                    id: optionCard
                    signedIn: screenState.authenticated
                    onClicked: screenState.openOption(optionCard.modelData.route, root)
                }
            }
        }
    }

    // The offerings question.
    Flickable {
        id: questionList
        objectName: "offeringsSelector"
        visible: screenState.selector !== null
        anchors.fill: parent
        contentWidth: questionList.width
        contentHeight: questionColumn.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: questionColumn
            x: 20
            y: 24
            width: questionList.width - 40
            spacing: 12

            KavriText {
                objectName: "selectorHeading"
                width: parent.width
                text: "What do you offer?"
                wrapMode: Text.Wrap
                font.pixelSize: 22
                font.weight: Font.ExtraBold
            }
            KavriText {
                width: parent.width
                text: "Choose all that apply so we can tailor your selling tools. You can change this anytime — it never limits what you can post."
                wrapMode: Text.Wrap
                color: AppContext.theme.mutedText
                font.pixelSize: 14
                lineHeight: 1.5
            }
            Gap { size: 8 }

            Repeater {
                model: screenState.choices

                OfferingCard {
                    id: offeringCard
                    chosen: screenState.selector !== null
                            && screenState.selector.selection.indexOf(offeringCard.modelData.key) >= 0
                    onClicked: screenState.selector.toggle(offeringCard.modelData.key)
                }
            }

            Gap { size: 12 }

            Button {
                id: continueButton
                objectName: "continueButton"
                readonly property bool busy: screenState.selector !== null && screenState.selector.saving
                width: parent.width
                height: 52
                topInset: 0
                bottomInset: 0
                enabled: screenState.selector !== null && screenState.selector.canContinue
                text: "Continue"
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
                font.capitalization: Font.MixedCase
                onClicked: screenState.selector.submit()
                Keys.onReturnPressed: continueButton.clicked()
                Keys.onEnterPressed: continueButton.clicked()

                background: Rectangle {
                    radius: AppContext.theme.buttonRadius
                    color: continueButton.enabled ? AppContext.theme.buttonBackground
                                                  : Qt.alpha(AppContext.theme.buttonBackground, 0.35)

                    FocusRing {
                        shown: continueButton.visualFocus
                        radius: AppContext.theme.buttonRadius + 3
                    }
                }
                contentItem: Item {
                    implicitHeight: 20

                    Text {
                        objectName: "continueLabel"
                        anchors.centerIn: parent
                        visible: !continueButton.busy
                        text: continueButton.text
                        textFormat: Text.PlainText
                        color: AppContext.theme.buttonText
                        font: continueButton.font
                    }
                    Spinner {
                        objectName: "continueSpinner"
                        anchors.centerIn: parent
                        visible: continueButton.busy
                        color: AppContext.theme.buttonText
                        size: 20
                        stroke: 2
                    }
                }
            }
        }
    }
}
