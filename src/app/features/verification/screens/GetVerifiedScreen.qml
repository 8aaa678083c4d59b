import QtQuick
import QtQuick.Controls
import Kavri

// "Get verified": what the blue badge is, then the verified card, the under-review card or the
// application form. GetVerifiedScreenState decides which, checks the form and sends it.
Page {
    id: root
    objectName: "getVerifiedScreen"

    // The form's page colour, on which the filled fields stand out in both themes.
    background: Rectangle {
        color: AppContext.theme.formBackground
    }

    GetVerifiedScreenState {
        id: screenState
    }

    header: KavriAppBar {
        title: "Get verified"
        scrolledUnder: form.contentY > 0
    }

    // A full-width card of the theme holding centred lines.
    component StatusCard: KavriCard {
        id: statusCard

        default property alias lines: cardColumn.data

        implicitHeight: cardColumn.implicitHeight + 40
        // A white card on the light page needs its edge drawn.
        border.width: 1
        border.color: AppContext.theme.divider

        Column {
            id: cardColumn
            x: 20
            y: 20
            width: statusCard.width - 40
            spacing: 8
        }
    }

    FormColumn {
        id: form
        objectName: "verifyForm"
        anchors.fill: parent

        Row {
            spacing: 8

            KavriText {
                objectName: "badgeHeading"
                anchors.verticalCenter: parent.verticalCenter
                text: "The blue badge"
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            VerifiedBadge {
                objectName: "headingBadge"
                anchors.verticalCenter: parent.verticalCenter
                size: 22
            }
        }
        Gap { size: 8 }
        KavriText {
            objectName: "badgeExplanation"
            width: form.columnWidth
            wrapMode: Text.Wrap
            text: "Granted by the KAVRI team after reviewing your legal documents — or automatically when your account earns a high rating, trust score and following."
            color: AppContext.theme.mutedText
            font.pixelSize: 14
        }
        Gap { size: 20 }

        StatusCard {
            objectName: "verifiedCard"
            visible: screenState.view === "verified"
            width: form.columnWidth

            KavriText {
                objectName: "verifiedText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "You're already verified 🎉"
                font.pixelSize: 16
                font.weight: Font.Bold
            }
        }

        StatusCard {
            objectName: "pendingCard"
            visible: screenState.view === "pending"
            width: form.columnWidth

            KavriText {
                objectName: "pendingTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Application under review ⏳"
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            KavriText {
                objectName: "pendingText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "We received your documents. You'll get a notification once reviewed."
                color: AppContext.theme.mutedText
                font.pixelSize: 14
            }
        }

        Column {
            objectName: "applicationForm"
            visible: screenState.view === "form"
            width: form.columnWidth

            KavriText {
                objectName: "rejectedNote"
                visible: screenState.rejected
                width: parent.width
                bottomPadding: 16
                wrapMode: Text.Wrap
                text: "Your previous application was not approved — you can re-apply below."
                color: screenState.rejectedColor
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            KavriTextField {
                id: legalNameField
                objectName: "legalNameField"
                width: parent.width
                label: "Legal name *"
                text: screenState.legalName
                onTextEdited: screenState.legalName = legalNameField.text
                onAccepted: businessNameField.forceActiveFocus()
            }
            Gap { size: AppContext.theme.formGap }
            KavriTextField {
                id: businessNameField
                objectName: "businessNameField"
                width: parent.width
                label: "Business name (optional)"
                text: screenState.businessName
                onTextEdited: screenState.businessName = businessNameField.text
                onAccepted: noteArea.forceActiveFocus()
            }
            Gap { size: AppContext.theme.formGap }

            // Multi-line, growing to two lines and scrolling beyond.
            Rectangle {
                id: noteField
                objectName: "noteField"

                readonly property bool floating: noteArea.activeFocus || noteArea.text.length > 0
                // The height of one line as laid out (the area has no padding).
                readonly property real lineHeight: noteArea.contentHeight / Math.max(1, noteArea.lineCount)

                width: parent.width
                height: Math.max(52, noteFlick.height + 28)
                radius: AppContext.theme.inputRadius
                color: AppContext.theme.inputFill
                border.width: noteArea.activeFocus ? 1.5 : 0
                border.color: AppContext.theme.inputFocusBorder

                KavriText {
                    objectName: "noteLabel"
                    x: AppContext.rightToLeft ? noteField.width - width - 16 : 16
                    y: noteField.floating ? 6 : (noteField.height - height) / 2
                    text: "Anything else? (links, registration numbers…)"
                    color: noteArea.activeFocus ? AppContext.theme.inputFocusBorder : AppContext.theme.mutedText
                    font.pixelSize: noteField.floating ? 12 : 15
                    Behavior on y { NumberAnimation { duration: 150 } }
                }
                Flickable {
                    id: noteFlick
                    x: 16
                    y: 22
                    width: noteField.width - 32
                    height: Math.min(noteArea.implicitHeight, 2 * noteField.lineHeight)
                    contentHeight: noteArea.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds

                    TextArea.flickable: TextArea {
                        id: noteArea
                        objectName: "noteArea"
                        horizontalAlignment: TextEdit.AlignLeft
                        // The style's own paddings win over `padding`.
                        padding: 0
                        topPadding: 0
                        bottomPadding: 0
                        leftPadding: 0
                        rightPadding: 0
                        background: null
                        wrapMode: TextEdit.Wrap
                        text: screenState.note
                        color: AppContext.theme.text
                        font.family: AppContext.theme.fontFamily
                        font.pixelSize: 15
                        onTextChanged: if (noteArea.activeFocus) screenState.note = noteArea.text
                    }
                }
            }
            Gap { size: AppContext.theme.formGap }

            OutlinedButton {
                objectName: "attachButton"
                width: parent.width
                text: screenState.documentsButtonText
                mark: Component {
                    Icon {
                        objectName: "attachIcon"
                        name: "file_upload"
                        size: 20
                        color: AppContext.theme.outlinedText
                    }
                }
                onClicked: screenState.pickDocuments()
            }
            Gap { size: 8 }
            KavriText {
                objectName: "documentsHint"
                width: parent.width
                wrapMode: Text.Wrap
                text: "National ID / passport, business registration, trade license… Documents stay private — only you and the KAVRI team can see them."
                color: AppContext.theme.mutedText
                font.pixelSize: 12
            }
            Gap { size: 16 }
            KavriText {
                objectName: "formError"
                visible: screenState.error !== ""
                width: parent.width
                bottomPadding: 12
                wrapMode: Text.Wrap
                text: screenState.error
                color: AppContext.theme.error
                font.pixelSize: 14
            }
            PrimaryButton {
                objectName: "submitButton"
                width: parent.width
                enabled: !screenState.submitting
                text: screenState.submitText
                onClicked: screenState.submit()
            }
        }
    }
}
