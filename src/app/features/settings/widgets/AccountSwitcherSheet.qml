pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The accounts remembered on this device. A row answers its position in `accounts`; "Add another
// account" answers "add". Each account is {email, letter, current}; `full` puts the note about the
// limit in place of the add row.
ModalSheet {
    id: sheet
    objectName: "accountSwitcherSheet"
    panelObjectName: "accountSwitcherPanel"

    required property var accounts
    required property bool full

    component AccountRow: AbstractButton {
        id: row

        property string letter
        property string email
        property bool current
        property bool adds: false

        width: parent ? parent.width : 0
        implicitHeight: 56
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: row.clicked()
        Keys.onEnterPressed: row.clicked()

        background: Rectangle {
            radius: 12
            color: row.down || row.hovered ? AppContext.theme.surfaceVariant : "transparent"

            FocusRing {
                shown: row.visualFocus
                radius: 15
            }
        }
        // A plain child rather than the content item: its parts refer to each other by id.
        Item {
            anchors.fill: parent

            Rectangle {
                id: avatar
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 20
                color: AppContext.theme.accentTint

                KavriText {
                    objectName: "accountLetter"
                    anchors.centerIn: parent
                    visible: !row.adds
                    text: row.letter
                    color: AppContext.theme.primary
                    font.pixelSize: 17
                    font.weight: Font.Bold
                }
                Icon {
                    anchors.centerIn: parent
                    visible: row.adds
                    name: "add"
                    size: 22
                    color: AppContext.theme.primary
                }
            }
            KavriText {
                objectName: "accountEmail"
                anchors.left: avatar.right
                anchors.leftMargin: 14
                anchors.right: check.visible ? check.left : parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: row.email
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15
                font.weight: row.adds ? Font.DemiBold : Font.Normal
                color: row.adds ? AppContext.theme.primary : AppContext.theme.text
            }
            Icon {
                id: check
                objectName: "accountCurrentMark"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: row.current
                name: "check_circle"
                size: 22
                color: AppContext.theme.primary
            }
        }
    }

    KavriText {
        objectName: "accountSwitcherHeading"
        width: parent.width
        text: "Accounts on this device"
        font.pixelSize: 18
        font.weight: Font.Bold
    }
    Gap { size: 12 }
    Repeater {
        model: sheet.accounts

        AccountRow {
            id: accountRow
            required property var modelData
            required property int index

            objectName: "accountRow" + accountRow.index
            letter: accountRow.modelData.letter
            email: accountRow.modelData.email
            current: accountRow.modelData.current
            onClicked: sheet.answer(accountRow.index)
        }
    }
    AccountRow {
        objectName: "addAccountRow"
        visible: !sheet.full
        adds: true
        email: "Add another account"
        onClicked: sheet.answer("add")
    }
    KavriText {
        objectName: "accountLimitNote"
        visible: sheet.full
        width: parent.width
        topPadding: 12
        bottomPadding: 4
        text: "Maximum of 5 accounts on this device."
        horizontalAlignment: Text.AlignHCenter
        color: AppContext.theme.mutedText
        font.pixelSize: 13
    }
}
