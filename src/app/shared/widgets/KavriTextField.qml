import QtQuick
import QtQuick.Controls
import Kavri

// A text input of the theme: filled with the input colour, content padded 16 across and 14 down,
// corners of 12, no border until focused (then 1.5 of accent), and a label at the start that floats
// above the text once there is text or focus.
TextField {
    id: field
    objectName: "textField"

    property string label
    // A material icon in front, if any.
    property string iconName
    readonly property bool floating: field.label.length > 0 && (field.activeFocus || field.text.length > 0)
    // Room at the end for a control placed there (a visibility toggle).
    property real endPadding: 16
    readonly property real startPadding: field.iconName.length > 0 ? 48 : 16
    // Paddings and the icon do not follow the layout's mirroring by themselves.
    readonly property bool rightToLeft: field.LayoutMirroring.enabled

    leftPadding: field.rightToLeft ? field.endPadding : field.startPadding
    rightPadding: field.rightToLeft ? field.startPadding : field.endPadding
    topPadding: field.label.length > 0 ? 22 : 14
    bottomPadding: field.label.length > 0 ? 6 : 14
    // At the start of the field in either direction (an explicit alignment is mirrored right to left).
    horizontalAlignment: TextInput.AlignLeft
    font.family: AppContext.theme.fontFamily
    font.pixelSize: 15
    color: AppContext.theme.text
    placeholderTextColor: AppContext.theme.mutedText

    background: Rectangle {
        objectName: "textFieldBackground"
        implicitHeight: 52
        radius: AppContext.theme.inputRadius
        color: AppContext.theme.inputFill
        border.width: field.activeFocus ? 1.5 : 0
        border.color: AppContext.theme.inputFocusBorder
    }

    Icon {
        objectName: "textFieldIcon"
        visible: field.iconName.length > 0
        x: field.rightToLeft ? field.width - width - 16 : 16
        anchors.verticalCenter: parent.verticalCenter
        name: field.iconName
        size: 20
        color: AppContext.theme.mutedText
    }

    Text {
        objectName: "textFieldLabel"
        visible: field.label.length > 0
        x: field.rightToLeft ? field.width - field.rightPadding - width : field.leftPadding
        y: field.floating ? 6 : (field.height - height) / 2
        text: field.label
        color: field.activeFocus ? AppContext.theme.inputFocusBorder : AppContext.theme.mutedText
        font.family: AppContext.theme.fontFamily
        font.pixelSize: field.floating ? 12 : 15
        Behavior on y { NumberAnimation { duration: 150 } }
    }
}
