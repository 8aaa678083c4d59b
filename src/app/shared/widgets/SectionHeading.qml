import QtQuick
import Kavri

// A section's heading in a page's column. As wide as the column, so a right-to-left layout starts
// it at the right.
KavriText {
    property string title

    width: parent ? parent.width : 0
    text: title
    topPadding: 8
    font.pixelSize: 18
    font.weight: Font.Bold
}
