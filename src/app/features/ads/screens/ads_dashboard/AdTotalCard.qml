import QtQuick
import Kavri

// One total: the label above the value, each on one line.
KavriCard {
    id: stat

    property string label
    property string value

    implicitHeight: statColumn.implicitHeight + 24

    Column {
        id: statColumn
        x: 8
        y: 12
        width: stat.width - 16
        spacing: 4

        KavriText {
            width: parent.width
            text: stat.label
            elide: Text.ElideRight
            color: AppContext.theme.mutedText
            font.pixelSize: 11
        }
        KavriText {
            objectName: stat.objectName + "Value"
            width: parent.width
            text: stat.value
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.Bold
        }
    }
}
