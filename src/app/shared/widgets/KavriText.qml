import QtQuick
import Kavri

// Text as written: never read as markup, so a name or title holding tags shows its tags and cannot
// make the view fetch a picture. In the theme's font and text colour unless told otherwise.
// Another user's text goes in `userText` instead of `text`: a very long one shows its first part
// (see UserText), so laying it out never holds the program up.
// Set explicitly at the start, so right-to-left layouts (which mirror an explicit alignment) start it
// at the right whatever the language of the text itself.
Text {
    id: label

    property string userText

    text: UserText.shown(label.userText)
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft
    color: AppContext.theme.text
    font.family: AppContext.theme.fontFamily
}
