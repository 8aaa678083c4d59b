import QtQuick
import QtQuick.Controls
import Kavri

// Two text buttons, centred: Report (a reason in a sheet) and Block / Unblock. Block is left out
// when `blockedId` is the viewer's own id.
Item {
    id: root
    objectName: "reportBlockRow"

    // What is reported: "product" or "user", and its id; the user Block acts on.
    required property string targetType
    required property string targetId
    required property string blockedId
    // The screen's root item: the report sheet opens over it.
    required property Item page

    implicitWidth: buttons.implicitWidth
    implicitHeight: buttons.implicitHeight

    ReportBlockRowState {
        id: rowState
        targetType: root.targetType
        targetId: root.targetId
        blockedId: root.blockedId
    }

    component RowButton: AbstractButton {
        id: rowButton

        property string glyph
        property string labelName

        padding: 10
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: rowButton.clicked()
        Keys.onEnterPressed: rowButton.clicked()
        contentItem: Row {
            spacing: 6

            KavriText {
                anchors.verticalCenter: parent.verticalCenter
                height: 20
                verticalAlignment: Text.AlignVCenter
                text: rowButton.glyph
                // Coloured glyphs: the text fonts would draw some of these signs in black.
                font.family: "Noto Color Emoji"
                font.pixelSize: 15
            }
            KavriText {
                objectName: rowButton.labelName
                anchors.verticalCenter: parent.verticalCenter
                text: rowButton.text
                color: AppContext.theme.mutedText
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
        background: FocusRing {
            shown: rowButton.visualFocus
            radius: 8
        }
    }

    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8

        RowButton {
            objectName: "reportButton"
            anchors.verticalCenter: parent.verticalCenter
            glyph: "🚩"
            labelName: "reportLabel"
            text: "Report"
            onClicked: rowState.report(root.page)
        }
        RowButton {
            objectName: "blockButton"
            visible: rowState.blockShown
            anchors.verticalCenter: parent.verticalCenter
            glyph: "⛔"
            labelName: "blockLabel"
            text: rowState.blockLabel
            opacity: rowState.blockBusy ? 0.5 : 1
            onClicked: rowState.toggleBlock()
        }
    }
}
