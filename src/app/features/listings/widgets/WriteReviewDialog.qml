import QtQuick
import QtQuick.Controls
import Kavri

// "Write a review": whole stars from one to five (five to start) and an optional comment. "Submit"
// answers {rating, comment}; "Cancel" closes without an answer.
ModalDialog {
    id: dialog
    objectName: "writeReviewDialog"

    onOpened: stars.forceActiveFocus()

    KavriText {
        width: parent.width
        text: "Write a review"
        font.pixelSize: 17
        font.bold: true
    }
    StarRatingInput {
        id: stars
        objectName: "reviewStars"
        size: 36
    }
    TextArea {
        id: commentArea
        objectName: "reviewCommentField"
        horizontalAlignment: TextEdit.AlignLeft
        width: parent.width
        // Up to three lines, then it scrolls.
        height: Math.min(implicitHeight, 3 * 20 + 24)
        wrapMode: TextEdit.Wrap
        placeholderText: "Share your experience (optional)"
        font.family: AppContext.theme.fontFamily
        font.pixelSize: 14
        color: AppContext.theme.text
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: commentArea.activeFocus ? 2 : 1
            border.color: commentArea.activeFocus ? AppContext.theme.inputFocusBorder : AppContext.theme.outline
        }
    }
    Row {
        anchors.right: parent.right
        spacing: 8

        LinkText {
            objectName: "reviewCancelButton"
            anchors.verticalCenter: parent.verticalCenter
            padding: 10
            text: "Cancel"
            color: AppContext.theme.mutedText
            onClicked: dialog.close()
        }
        PrimaryButton {
            objectName: "reviewSubmitButton"
            width: 112
            text: "Submit"
            onClicked: dialog.answer({ rating: stars.value, comment: commentArea.text })
        }
    }
}
