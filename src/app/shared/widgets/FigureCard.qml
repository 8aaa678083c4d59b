import QtQuick
import Kavri

// A card with one figure: the bold value centred above a small grey label. The dashboards' totals.
KavriCard {
    id: figure

    property string value
    property string label
    property color valueColor: AppContext.theme.text
    property int valueSize: 20

    Column {
        anchors.centerIn: parent
        spacing: 4

        KavriText {
            objectName: figure.objectName + "Value"
            anchors.horizontalCenter: parent.horizontalCenter
            text: figure.value
            font.pixelSize: figure.valueSize
            font.weight: Font.Bold
            color: figure.valueColor
        }
        KavriText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: figure.label
            font.pixelSize: 12
            color: AppContext.theme.mutedText
        }
    }
}
