pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The form of a new ad campaign: details, budget and dates, the reach note and the launch button.
// The fields open on the kept form; CreateAdScreenState decides the texts and the submission.
Page {
    id: root
    objectName: "createAdScreen"

    readonly property bool dark: AppContext.dark

    background: Rectangle {
        color: AppContext.theme.pageBackground
    }

    CreateAdScreenState {
        id: screenState
    }

    // The theme's app bar with a close control in place of the back arrow.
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
            onClicked: AppContext.router.pop()
        }
        KavriText {
            objectName: "appBarTitle"
            anchors.left: parent.left
            anchors.leftMargin: 72
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Create Ad Campaign"
            elide: Text.ElideRight
            color: AppContext.theme.appBarForeground
            font.pixelSize: 18
            font.weight: Font.DemiBold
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

    // A one-line field without a frame under its label.
    component LineField: StartColumn {
        id: lineField

        property string label
        property alias text: input.text
        property alias placeholderText: input.placeholderText
        property alias inputMethodHints: input.inputMethodHints
        signal edited(string text)
        // Enter in the field.
        signal submitted()

        padding: 16
        spacing: 4

        FieldLabel {
            objectName: lineField.objectName + "Label"
            text: lineField.label
            required: true
            fontSize: 13
        }
        TextField {
            id: input
            objectName: lineField.objectName + "Input"
            horizontalAlignment: TextInput.AlignLeft
            width: lineField.width - 32
            padding: 0
            topPadding: 4
            bottomPadding: 4
            background: null
            color: AppContext.theme.text
            placeholderTextColor: AppContext.theme.mutedText
            font.family: AppContext.theme.fontFamily
            font.pixelSize: 15
            onTextEdited: lineField.edited(input.text)
            onAccepted: lineField.submitted()
        }
    }

    // A framed box with a calendar icon and a date; a tap opens the picker.
    component DateBox: StartColumn {
        id: dateBox

        property string label
        property string dateText
        signal tapped()

        padding: 16
        spacing: 6

        KavriText {
            text: dateBox.label
            color: AppContext.theme.mutedText
            font.pixelSize: 12
        }
        AbstractButton {
            id: box
            objectName: dateBox.objectName + "Box"
            width: dateBox.width - 32
            implicitHeight: 48
            onClicked: dateBox.tapped()
            Keys.onReturnPressed: dateBox.tapped()
            Keys.onEnterPressed: dateBox.tapped()
            background: Rectangle {
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: AppContext.theme.outlinedBorder

                FocusRing {
                    shown: box.visualFocus
                    radius: 13
                }
            }
            contentItem: Row {
                leftPadding: 12
                rightPadding: 12
                spacing: 10

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "calendar_today"
                    size: 18
                    color: AppContext.theme.primary
                }
                KavriText {
                    objectName: dateBox.objectName + "Text"
                    anchors.verticalCenter: parent.verticalCenter
                    text: dateBox.dateText
                    font.pixelSize: 15
                }
            }
        }
    }

    FormColumn {
        id: form
        objectName: "createAdForm"
        anchors.fill: parent

        Gap { size: 16 }
        SectionHeading {
            title: "Campaign Details"
            topPadding: 0
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Gap { size: 12 }
        FormCard {
            width: form.columnWidth

            LineField {
                objectName: "titleField"
                width: parent.width
                label: "Campaign Title"
                placeholderText: "e.g. Summer Sale - iPhone 15"
                text: screenState.titleField
                onEdited: text => screenState.setTitle(text)
                onSubmitted: screenState.submit()
            }
            KavriDivider {}
            StartColumn {
                width: parent.width
                padding: 16
                spacing: 4

                FieldLabel {
                    text: "Description"
                    required: true
                    fontSize: 13
                }
                // Grows with the text up to four lines, then scrolls.
                Flickable {
                    width: parent.width - 32
                    height: Math.min(descriptionInput.implicitHeight, 4 * descriptionInput.lineHeight + 8)
                    contentHeight: descriptionInput.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds

                    TextArea.flickable: TextArea {
                        id: descriptionInput
                        objectName: "descriptionFieldInput"
                        horizontalAlignment: TextEdit.AlignLeft

                        readonly property real lineHeight: descriptionInput.font.pixelSize * 1.25

                        padding: 0
                        topPadding: 4
                        bottomPadding: 4
                        background: null
                        wrapMode: TextEdit.Wrap
                        placeholderText: "Tell customers what makes your product/service special"
                        placeholderTextColor: AppContext.theme.mutedText
                        color: AppContext.theme.text
                        font.family: AppContext.theme.fontFamily
                        font.pixelSize: 15
                        text: screenState.descriptionField
                        onTextChanged: if (descriptionInput.activeFocus) screenState.setDescription(descriptionInput.text)
                    }
                }
            }
        }

        Gap { size: 24 }
        SectionHeading {
            title: "Budget & Duration"
            topPadding: 0
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Gap { size: 12 }
        FormCard {
            width: form.columnWidth

            LineField {
                objectName: "budgetField"
                width: parent.width
                label: "Total Budget (USD)"
                placeholderText: "100.00"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: screenState.budgetField
                onEdited: text => screenState.setBudgetText(text)
                onSubmitted: screenState.submit()
            }
            KavriDivider {}
            LineField {
                objectName: "dailyBudgetField"
                width: parent.width
                label: "Daily Budget (USD)"
                placeholderText: "10.00"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: screenState.dailyBudgetField
                onEdited: text => screenState.setDailyBudgetText(text)
                onSubmitted: screenState.submit()
            }
            KavriDivider {}
            DateBox {
                objectName: "startDate"
                width: parent.width
                label: "Start Date"
                dateText: screenState.startDateText
                onTapped: screenState.pickStartDate(root)
            }
            KavriDivider {}
            DateBox {
                objectName: "endDate"
                width: parent.width
                label: "End Date"
                dateText: screenState.endDateText
                onTapped: screenState.pickEndDate(root)
            }
        }

        Gap { size: 24 }
        Rectangle {
            objectName: "adInfoBox"
            width: form.columnWidth
            height: infoRow.implicitHeight + 32
            radius: 12
            color: AppContext.theme.accentTint

            Row {
                id: infoRow
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                Icon {
                    name: "info_outline"
                    size: 22
                    color: AppContext.theme.primary
                }
                KavriText {
                    objectName: "adInfoText"
                    width: infoRow.width - 34
                    wrapMode: Text.Wrap
                    text: screenState.infoText
                    font.pixelSize: 13
                }
            }
        }

        Gap { size: 24 }
        Button {
            id: launch
            objectName: "launchButton"
            width: form.columnWidth
            height: 54
            topInset: 0
            bottomInset: 0
            enabled: screenState.canSubmit
            text: "Launch Campaign"
            onClicked: screenState.submit()
            Keys.onReturnPressed: screenState.submit()
            Keys.onEnterPressed: screenState.submit()
            background: Rectangle {
                radius: AppContext.theme.buttonRadius
                color: AppContext.theme.buttonBackground
                opacity: launch.enabled || screenState.submitting ? 1 : 0.35

                FocusRing {
                    shown: launch.visualFocus
                    radius: AppContext.theme.buttonRadius + 3
                }
            }
            contentItem: Item {
                KavriText {
                    objectName: "launchLabel"
                    anchors.centerIn: parent
                    visible: !screenState.submitting
                    text: launch.text
                    color: AppContext.theme.buttonText
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Spinner {
                    objectName: "launchSpinner"
                    anchors.centerIn: parent
                    visible: screenState.submitting
                    color: AppContext.theme.buttonText
                    size: 20
                    stroke: 2
                }
            }
        }
        Gap { size: 32 }
    }
}
