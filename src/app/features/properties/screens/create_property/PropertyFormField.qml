import QtQuick
import QtQuick.Controls
import Kavri

// A labelled text field without a frame, with an optional leading icon; more than one line
// makes it a multi-line input.
StartColumn {
    id: formField

    property string label
    property string hint
    property bool required: false
    property int lines: 1
    property string icon

    signal edited(string text)
    signal submitted()

    // Shows a text without reporting it as an edit.
    function setText(text: string) {
        if (formField.lines > 1)
            area.text = text;
        else
            line.text = text;
    }

    padding: 16
    spacing: 6

    FieldLabel {
        text: formField.label
        required: formField.required
    }
    Row {
        width: formField.width - 32
        spacing: 8

        Icon {
            visible: formField.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: formField.icon
            size: 18
            color: AppContext.theme.mutedText
        }
        TextField {
            id: line
            objectName: formField.objectName + "Input"
            horizontalAlignment: TextInput.AlignLeft
            visible: formField.lines === 1
            width: parent.width - (formField.icon !== "" ? 26 : 0)
            padding: 0
            topPadding: 4
            bottomPadding: 4
            background: null
            placeholderText: formField.hint
            placeholderTextColor: AppContext.theme.mutedText
            color: AppContext.theme.text
            font.family: AppContext.theme.fontFamily
            font.pixelSize: 14
            onTextEdited: formField.edited(line.text)
            onAccepted: formField.submitted()
        }
        Flickable {
            visible: formField.lines > 1
            width: parent.width
            height: Math.min(area.implicitHeight, formField.lines * area.lineHeight + 8)
            contentHeight: area.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            TextArea.flickable: TextArea {
                id: area
                objectName: formField.objectName + "Area"
                horizontalAlignment: TextEdit.AlignLeft
                readonly property real lineHeight: area.font.pixelSize * 1.3
                padding: 0
                topPadding: 4
                bottomPadding: 4
                background: null
                wrapMode: TextEdit.Wrap
                placeholderText: formField.hint
                placeholderTextColor: AppContext.theme.mutedText
                color: AppContext.theme.text
                font.family: AppContext.theme.fontFamily
                font.pixelSize: 14
                inputMethodHints: Qt.ImhMultiLine
                onTextChanged: if (area.activeFocus) formField.edited(area.text)
            }
        }
    }
}
