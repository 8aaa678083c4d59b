pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// About the program: its name, version and legal notice, a sentence about the marketplace, and the
// components it is built from with their licences ("View licenses"; "Back" returns). "Close", Esc
// or a press outside close it.
ModalDialog {
    id: dialog
    objectName: "aboutDialog"
    cardObjectName: "aboutCard"

    required property string version
    required property string legalNotice
    required property string description
    // Each {name, licence}.
    required property var components
    property bool showingLicences: false

    // The program's facts.
    Column {
        objectName: "aboutFacts"
        visible: !dialog.showingLicences
        width: parent.width
        spacing: 4

        KavriText {
            objectName: "aboutName"
            width: parent.width
            text: "KAVRI"
            font.pixelSize: 22
            font.weight: Font.ExtraBold
        }
        KavriText {
            objectName: "aboutVersion"
            width: parent.width
            text: dialog.version
            color: AppContext.theme.mutedText
            font.pixelSize: 14
        }
        Gap { size: 8 }
        KavriText {
            objectName: "aboutLegalNotice"
            width: parent.width
            text: dialog.legalNotice
            wrapMode: Text.Wrap
            color: AppContext.theme.mutedText
            font.pixelSize: 12
        }
        Gap { size: 18 }
        KavriText {
            objectName: "aboutDescription"
            width: parent.width
            text: dialog.description
            wrapMode: Text.Wrap
            font.pixelSize: 14
            lineHeight: 1.4
        }
    }

    // The components and their licences.
    Column {
        objectName: "aboutLicences"
        visible: dialog.showingLicences
        width: parent.width
        spacing: 10

        KavriText {
            objectName: "aboutLicencesTitle"
            width: parent.width
            text: "Licenses"
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Flickable {
            id: licenceList
            width: parent.width
            height: Math.min(entries.implicitHeight, Math.max(120, dialog.height * 0.6))
            contentHeight: entries.implicitHeight
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: entries
                width: licenceList.width
                spacing: 10

                Repeater {
                    model: dialog.components

                    Column {
                        id: entry
                        required property var modelData
                        required property int index

                        objectName: "aboutComponent" + entry.index
                        width: entries.width
                        spacing: 2

                        KavriText {
                            width: entry.width
                            text: entry.modelData.name
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        KavriText {
                            width: entry.width
                            text: entry.modelData.licence
                            color: AppContext.theme.mutedText
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        spacing: 8

        LinkText {
            objectName: "aboutViewLicences"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: dialog.showingLicences ? "Back" : "View licenses"
            onClicked: dialog.showingLicences = !dialog.showingLicences
        }
        LinkText {
            objectName: "aboutClose"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: "Close"
            onClicked: dialog.close()
        }
    }
}
