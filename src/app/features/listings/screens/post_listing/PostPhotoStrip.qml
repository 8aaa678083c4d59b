pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The add tile, then the photos in the form's order.
Flickable {
    id: photoStrip

    required property PostListingScreenState screenState

    objectName: "photoRow"

    readonly property bool mirrored: photoStrip.LayoutMirroring.enabled

    // A Flickable's content does not mirror: right to left the row keeps to the right edge
    // and the strip shows that end, where the add tile is, whenever the row changes.
    function showStart() {
        photoStrip.contentX = photoStrip.mirrored ? Math.max(0, photoStrip.contentWidth - photoStrip.width) : 0;
    }

    height: 96
    contentWidth: Math.max(photoStrip.width, photoRow.width)
    contentHeight: 96
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    onContentWidthChanged: if (photoStrip.mirrored) photoStrip.showStart()
    onWidthChanged: if (photoStrip.mirrored) photoStrip.showStart()
    onMirroredChanged: photoStrip.showStart()

    Row {
        id: photoRow
        x: photoStrip.mirrored ? photoStrip.contentWidth - photoRow.width : 0
        y: 4
        spacing: 10

        PostAddPhotoTile {
            objectName: "addPhotoTile"
            counter: photoStrip.screenState.photoCounter
            cardColor: AppContext.theme.card
            onClicked: photoStrip.screenState.pickImages()
        }
        Repeater {
            objectName: "photoThumbs"
            model: photoStrip.screenState.photos

            PostPhotoThumb {
                required property int index
                required property var record

                objectName: "photoThumb" + index
                photo: record
                cover: index === 0
                placeholder: photoStrip.screenState.thumbPlaceholder
                coverBackdrop: photoStrip.screenState.coverBackdrop
                onRemoveRequested: photoStrip.screenState.removeImage(index)
            }
        }
    }
}
