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
            CreateHubSignUpBanner {
                width: parent.width
                screenState: screenState
            }

            // Signed in with offerings: what the seller offers, and "Edit".
            CreateHubOfferCard {
                width: parent.width
                screenState: screenState
            }

            Repeater {
                model: screenState.options

                CreateHubOptionCard {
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

                CreateHubOfferingCard {
                    id: offeringCard
                    chosen: screenState.selector !== null
                            && screenState.selector.selection.indexOf(offeringCard.modelData.key) >= 0
                    onClicked: screenState.selector.toggle(offeringCard.modelData.key)
                }
            }

            Gap { size: 12 }

            CreateHubContinueButton {
                width: parent.width
                screenState: screenState
            }
        }
    }
}
