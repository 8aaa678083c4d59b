import QtQuick
import Kavri

// A muted line shown where a section has nothing yet.
KavriText {
    id: emptyText

    property string message
    text: emptyText.message
    wrapMode: Text.Wrap
    color: AppContext.theme.mutedText
}
