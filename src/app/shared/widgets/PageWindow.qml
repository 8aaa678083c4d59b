import QtQuick

// Places a list or grid view inside a page's Flickable without building every row. This item is as
// tall as the view's whole content; the view covers only the part of it the page shows, scrolled to
// match, so it makes the delegates of a screenful (plus its cache) whatever the number of rows.
//
//   PageWindow { page: scroller; view: grid; width: parent.width
//       GridView { id: grid; width: parent.width; model: ... } }
Item {
    id: room

    // The page's Flickable, somewhere above this item.
    required property Flickable page
    // The view, a child of this item: a ListView or GridView whose rows have fixed heights.
    required property Flickable view

    implicitHeight: room.view.contentHeight + room.view.topMargin + room.view.bottomMargin

    // Where this item starts in the page's content. Anything above that moves it also changes the
    // page's content height, which asks again.
    readonly property real offset: {
        void room.page.contentHeight;
        void room.y;
        return room.mapToItem(room.page.contentItem, 0, 0).y;
    }
    readonly property real shownHeight: Math.min(room.height, room.page.height)
    readonly property real shownTop: Math.max(0, Math.min(room.page.contentY - room.offset,
                                                          room.height - room.shownHeight))

    Binding { target: room.view; property: "interactive"; value: false }
    Binding { target: room.view; property: "y"; value: room.shownTop }
    Binding { target: room.view; property: "height"; value: room.shownHeight }
    Binding {
        target: room.view
        property: "contentY"
        value: room.view.originY - room.view.topMargin + room.shownTop
    }
}
