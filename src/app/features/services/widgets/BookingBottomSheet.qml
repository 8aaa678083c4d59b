pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// Booking a service in four steps: package, date and time, notes, summary. What each step offers
// and when "Continue" or "Confirm Booking" may be pressed is BookingSheet's.
ModalSheet {
    id: root
    objectName: "bookingSheet"
    panelObjectName: "bookingPanel"

    required property BookingSheet sheet
    // The month grid replaces the date step while a day is being picked.
    property bool pickingDate: false

    Connections {
        target: root.sheet
        function onFinished() {
            root.answer(true);
        }
    }

    // A label chip of the time row.
    component TimeChip: AbstractButton {
        id: chip

        property bool chosen

        height: 36
        width: chip.implicitContentWidth + 32
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: chip.clicked()
        Keys.onEnterPressed: chip.clicked()
        background: Rectangle {
            radius: 18
            color: chip.chosen ? AppContext.theme.primary : AppContext.theme.inputFill
            border.width: chip.chosen ? 0 : 1
            border.color: AppContext.theme.outlinedBorder
            Behavior on color { ColorAnimation { duration: 150 } }

            FocusRing {
                shown: chip.visualFocus
                radius: 20
            }
        }
        contentItem: KavriText {
            text: chip.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: chip.chosen ? AppContext.theme.onPrimary : AppContext.theme.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    component Heading: KavriText {
        font.pixelSize: 15
        font.bold: true
    }

    Column {
        width: parent.width
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 4
            radius: 2
            color: AppContext.theme.mutedText
            opacity: 0.5
        }
        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, counter.implicitHeight)

            KavriText {
                id: titleText
                objectName: "bookingTitle"
                width: parent.width - counter.width - 12
                text: "Book: " + UserText.isolated(root.sheet.serviceTitle)
                font.pixelSize: 16
                font.bold: true
                elide: Text.ElideRight
            }
            KavriText {
                id: counter
                objectName: "bookingStepCounter"
                anchors.right: parent.right
                text: root.sheet.stepText
                color: AppContext.theme.mutedText
                font.weight: Font.DemiBold
            }
        }
        Rectangle {
            objectName: "bookingProgress"
            width: parent.width
            height: 4
            radius: 2
            color: AppContext.theme.divider

            Rectangle {
                width: parent.width * root.sheet.progress
                height: parent.height
                radius: 2
                color: AppContext.theme.primary
                Behavior on width { NumberAnimation { duration: 200 } }
            }
        }

        Flickable {
            id: scroller
            objectName: "bookingScroller"
            width: parent.width
            // The panel stays under 85% of the page's height.
            height: Math.min(steps.implicitHeight, root.height * 0.85 - 160)
            contentWidth: width
            contentHeight: steps.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Item {
                id: steps
                width: scroller.width
                implicitHeight: root.pickingDate ? picker.implicitHeight
                              : [packageStep, dateStep, notesStep, confirmStep][root.sheet.step].implicitHeight

                // Step 1: the package.
                Column {
                    id: packageStep
                    objectName: "packageStep"
                    width: parent.width
                    spacing: 8
                    visible: root.sheet.step === 0

                    KavriText {
                        objectName: "noPackages"
                        visible: root.sheet.packageRows.length === 0
                        text: "No packages defined — tap Continue."
                        color: AppContext.theme.mutedText
                    }
                    Repeater {
                        model: root.sheet.packageRows

                        AbstractButton {
                            id: packageRow
                            required property var modelData
                            readonly property bool chosen: modelData.id === root.sheet.packageId
                            objectName: "bookingPackage_" + modelData.id
                            width: parent?.width ?? 0
                            height: rowContent.implicitHeight + 24
                            focusPolicy: Qt.StrongFocus
                            Keys.onReturnPressed: packageRow.clicked()
                            Keys.onEnterPressed: packageRow.clicked()
                            onClicked: root.sheet.selectPackage(modelData.id, modelData.name)
                            background: Rectangle {
                                radius: 12
                                color: packageRow.chosen ? AppContext.theme.accentTint : AppContext.theme.inputFill
                                border.width: packageRow.chosen ? 1.5 : 0
                                border.color: AppContext.theme.primary
                                Behavior on color { ColorAnimation { duration: 180 } }

                                FocusRing {
                                    shown: packageRow.visualFocus
                                    radius: 14
                                }
                            }
                            Item {
                                anchors.fill: parent

                                Row {
                                    id: rowContent
                                    x: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 24
                                    spacing: 12

                                    Column {
                                        width: parent.width - priceText.width - radio.width - 24
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 2

                                        KavriText {
                                            width: parent.width
                                            text: packageRow.modelData.name
                                            font.pixelSize: 14
                                            font.weight: Font.DemiBold
                                            elide: Text.ElideRight
                                        }
                                        KavriText {
                                            width: parent.width
                                            visible: packageRow.modelData.description !== ""
                                            text: packageRow.modelData.description
                                            color: AppContext.theme.mutedText
                                            font.pixelSize: 12
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                        }
                                    }
                                    KavriText {
                                        id: priceText
                                        objectName: "bookingPackagePrice"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: packageRow.modelData.price
                                        color: packageRow.chosen ? AppContext.theme.primary : AppContext.theme.text
                                        font.pixelSize: 15
                                        font.bold: true
                                    }
                                    Icon {
                                        id: radio
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: packageRow.chosen ? "radio_button_checked" : "radio_button_unchecked"
                                        size: 20
                                        color: packageRow.chosen ? AppContext.theme.primary : AppContext.theme.mutedText
                                    }
                                }
                            }
                        }
                    }
                }

                // Step 2: the day and the preferred time.
                Column {
                    id: dateStep
                    objectName: "dateStep"
                    width: parent.width
                    spacing: 10
                    visible: root.sheet.step === 1 && !root.pickingDate

                    Heading { text: "Select a date" }
                    AbstractButton {
                        id: dateBox
                        objectName: "dateBox"
                        width: parent.width
                        height: 52
                        focusPolicy: Qt.StrongFocus
                        Keys.onReturnPressed: dateBox.clicked()
                        Keys.onEnterPressed: dateBox.clicked()
                        onClicked: root.pickingDate = true
                        background: Rectangle {
                            radius: 12
                            color: root.sheet.dateChosen ? AppContext.theme.accentTint : AppContext.theme.inputFill
                            border.width: root.sheet.dateChosen ? 1.5 : 1
                            border.color: root.sheet.dateChosen ? AppContext.theme.primary : AppContext.theme.outlinedBorder

                            FocusRing {
                                shown: dateBox.visualFocus
                                radius: 14
                            }
                        }
                        contentItem: Row {
                            leftPadding: 14
                            spacing: 10

                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "calendar_today"
                                size: 20
                                color: root.sheet.dateChosen ? AppContext.theme.primary : AppContext.theme.mutedText
                            }
                            KavriText {
                                objectName: "dateText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.sheet.dateText
                                color: root.sheet.dateChosen ? AppContext.theme.text : AppContext.theme.mutedText
                                font.weight: root.sheet.dateChosen ? Font.DemiBold : Font.Normal
                            }
                        }
                    }
                    Item { width: 1; height: 4 }
                    Heading { text: "Preferred time (optional)" }
                    Flow {
                        width: parent.width
                        spacing: 8

                        Repeater {
                            model: root.sheet.timeLabels

                            TimeChip {
                                required property string modelData
                                objectName: "timeChip_" + modelData
                                text: modelData
                                chosen: root.sheet.selectedTime === modelData
                                onClicked: root.sheet.selectTime(modelData)
                            }
                        }
                    }
                }

                DatePicker {
                    id: picker
                    objectName: "bookingDatePicker"
                    width: parent.width
                    visible: root.pickingDate && root.sheet.step === 1
                    selectedDate: root.sheet.pickerDay
                    firstDate: root.sheet.firstDay
                    lastDate: root.sheet.lastDay
                    onAccepted: date => {
                        root.sheet.pickDate(date);
                        root.pickingDate = false;
                    }
                    onCancelled: root.pickingDate = false
                }

                // Step 3: notes.
                Column {
                    id: notesStep
                    objectName: "notesStep"
                    width: parent.width
                    spacing: 8
                    visible: root.sheet.step === 2

                    Heading { text: "Add notes (optional)" }
                    KavriText {
                        width: parent.width
                        text: "Describe your requirements, address, or any special instructions."
                        color: AppContext.theme.mutedText
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                    TextArea {
                        id: notesField
                        objectName: "notesField"
                        horizontalAlignment: TextEdit.AlignLeft
                        width: parent.width
                        // Five lines, then it scrolls.
                        height: Math.min(Math.max(implicitHeight, 2 * 20 + 28), 5 * 20 + 28)
                        wrapMode: TextEdit.Wrap
                        leftPadding: 16
                        rightPadding: 16
                        topPadding: 14
                        bottomPadding: 14
                        font.family: AppContext.theme.fontFamily
                        font.pixelSize: 14
                        color: AppContext.theme.text
                        placeholderText: "e.g. I need you at my home in Kololo at the agreed time..."
                        placeholderTextColor: AppContext.theme.mutedText
                        // Opens with what a confirmation would send.
                        text: root.sheet.keptNotes
                        onTextChanged: root.sheet.setNotes(notesField.text)
                        background: Rectangle {
                            radius: AppContext.theme.inputRadius
                            color: AppContext.theme.inputFill
                            border.width: notesField.activeFocus ? 1.5 : 0
                            border.color: AppContext.theme.inputFocusBorder
                        }
                    }
                }

                // Step 4: the summary.
                Column {
                    id: confirmStep
                    objectName: "confirmStep"
                    width: parent.width
                    spacing: 12
                    visible: root.sheet.step === 3

                    Heading { text: "Booking Summary" }
                    Rectangle {
                        width: parent.width
                        height: summary.implicitHeight + 8
                        radius: 12
                        color: AppContext.theme.inputFill

                        Column {
                            id: summary
                            x: 14
                            y: 4
                            width: parent.width - 28

                            Repeater {
                                model: root.sheet.summaryRows

                                Column {
                                    id: summaryRow
                                    required property var modelData
                                    required property int index
                                    width: parent?.width ?? 0

                                    Rectangle {
                                        visible: summaryRow.index > 0
                                        width: parent.width
                                        height: 1
                                        color: AppContext.theme.divider
                                    }
                                    Item {
                                        width: parent.width
                                        height: Math.max(rowLabel.implicitHeight, rowValue.implicitHeight) + 20

                                        KavriText {
                                            id: rowLabel
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: summaryRow.modelData.label
                                            color: AppContext.theme.mutedText
                                            font.pixelSize: 13
                                        }
                                        KavriText {
                                            id: rowValue
                                            objectName: "summary_" + summaryRow.modelData.label
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Math.min(implicitWidth, parent.width - rowLabel.width - 16)
                                            horizontalAlignment: Text.AlignRight
                                            text: summaryRow.modelData.value
                                            font.pixelSize: 13
                                            font.weight: Font.DemiBold
                                            wrapMode: Text.Wrap
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: noteRow.implicitHeight + 20
                        radius: 12
                        color: AppContext.theme.accentTint

                        Row {
                            id: noteRow
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 24
                            spacing: 8

                            Icon {
                                name: "info_outline"
                                size: 18
                                color: AppContext.theme.primary
                            }
                            KavriText {
                                width: parent.width - 26
                                text: "The provider will confirm or suggest a new time. You'll be notified."
                                color: AppContext.theme.primary
                                font.pixelSize: 12
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                    KavriText {
                        objectName: "bookingFailure"
                        width: parent.width
                        visible: root.sheet.failureText !== ""
                        text: root.sheet.failureText
                        color: AppContext.theme.error
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 12
            visible: !root.pickingDate

            OutlinedButton {
                id: backButton
                objectName: "bookingBackButton"
                visible: root.sheet.step > 0
                width: (parent.width - 12) / 3
                text: "Back"
                onClicked: root.sheet.back()
            }
            PrimaryButton {
                objectName: "bookingMainButton"
                width: backButton.visible ? (parent.width - 12) * 2 / 3 : parent.width
                text: root.sheet.mainText
                fill: root.sheet.step === 3 ? AppContext.theme.success : AppContext.theme.buttonBackground
                busy: root.sheet.submitting
                busyOpacity: 0.35
                enabled: root.sheet.mainEnabled
                onClicked: root.sheet.next()
            }
        }
    }
}
