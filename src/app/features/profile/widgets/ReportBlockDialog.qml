import QtQuick
import Kavri

// The seller page's dialog to report the user or block (and unblock) them.
ModalDialog {
    id: dialog

    required property string userId
    // The screen's root item: the report sheet opens over it.
    required property Item page

    objectName: "reportBlockPopup"
    cardObjectName: "reportBlockDialog"

    ReportBlockRow {
        width: parent.width
        targetType: "user"
        targetId: dialog.userId
        blockedId: dialog.userId
        page: dialog.page
    }
}
