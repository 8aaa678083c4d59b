pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The contacts, not tappable.
SectionCard {
    id: contacts

    required property BusinessDetailScreenState screenState

    objectName: "contactCard"
    x: 16
    width: parent.width - 32
    visible: contacts.screenState.contactRows.length > 0

    KavriText {
        objectName: "contactHeading"
        text: "Contact"
        font.pixelSize: 16
        font.bold: true
    }
    Repeater {
        model: contacts.screenState.contactRows

        Column {
            id: contact
            required property var modelData
            required property int index
            width: parent?.width ?? 0
            spacing: 10

            Rectangle {
                visible: contact.index > 0
                width: parent.width
                height: 1
                color: AppContext.theme.divider
            }
            Item {
                width: parent.width
                height: Math.max(contactLabel.implicitHeight, contactValue.implicitHeight)

                Row {
                    id: contactLabel
                    anchors.left: parent.left
                    spacing: 8

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: contact.modelData.icon
                        size: 18
                        color: AppContext.theme.mutedText
                    }
                    KavriText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: contact.modelData.label
                        color: AppContext.theme.mutedText
                        font.pixelSize: 13
                    }
                }
                KavriText {
                    id: contactValue
                    objectName: "contact_" + contact.modelData.label
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width - contactLabel.width - 16)
                    horizontalAlignment: Text.AlignRight
                    userText: contact.modelData.value
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
            }
        }
    }
}
