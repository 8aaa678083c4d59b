import QtQuick
import Kavri

// A scrolling form: a column 24 in from the edges, its parts starting at the start edge; gaps between
// its parts are Gap items.
Flickable {
    id: form

    default property alias content: column.data
    readonly property real columnWidth: column.width

    contentWidth: form.width
    contentHeight: column.height + 2 * AppContext.theme.sectionGap
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    StartColumn {
        id: column
        x: AppContext.theme.sectionGap
        y: AppContext.theme.sectionGap
        width: form.width - 2 * AppContext.theme.sectionGap
    }
}
