import QtQuick
import Kavri

// Text as written: never read as markup, so a name or title holding tags shows its tags and cannot
// make the view fetch a picture. In the theme's font and text colour unless told otherwise.
Text {
    textFormat: Text.PlainText
    color: AppContext.theme.text
    font.family: AppContext.theme.fontFamily
}
