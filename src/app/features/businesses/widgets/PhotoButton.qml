import QtQuick
import Kavri

// The outlined button that picks the page's logo / cover photo.
OutlinedButton {
    labelColor: AppContext.theme.bodyText
    mark: Icon {
        name: "add_photo_alternate"
        size: 20
        color: AppContext.theme.bodyText
    }
}
