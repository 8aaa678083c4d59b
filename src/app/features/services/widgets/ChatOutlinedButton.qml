import QtQuick
import Kavri

// An accent outlined button with a chat mark before its label. (Its own file: a mark made in a
// file with bound components could not be built by the button.)
OutlinedButton {
    labelColor: AppContext.theme.primary
    borderColor: AppContext.theme.primary
    mark: Icon {
        name: "chat_bubble_outline"
        size: 18
        color: AppContext.theme.primary
    }
}
