pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kavri

// The reviews of the broker on this listing.
StartColumn {
    id: reviews

    required property PropertyDetailScreenState screenState
    required property Item page

    objectName: "reviewsSection"
    x: 16
    width: parent.width - 32
    spacing: 10

    Item {
        width: parent.width
        height: Math.max(reviewsTitle.implicitHeight, writeReview.implicitHeight)

        KavriText {
            id: reviewsTitle
            objectName: "reviewsTitle"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Reviews"
            font.pixelSize: 16
            font.bold: true
        }
        AbstractButton {
            id: writeReview
            objectName: "writeReviewButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: reviews.screenState.canWriteReview
            padding: 6
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Write a review"
            Keys.onReturnPressed: writeReview.clicked()
            Keys.onEnterPressed: writeReview.clicked()
            onClicked: reviews.screenState.writeReview(reviews.page)
            background: FocusRing {
                shown: writeReview.visualFocus
                inset: 0
            }
            contentItem: Row {
                spacing: 4

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "rate_review"
                    size: 16
                    color: AppContext.theme.primary
                }
                KavriText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Write a review"
                    color: AppContext.theme.primary
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    Spinner {
        objectName: "reviewsSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: reviews.screenState.reviewsState === "loading"
        size: 20
    }
    KavriText {
        objectName: "noReviews"
        visible: reviews.screenState.reviewsState === "empty"
        text: "No reviews yet."
        color: AppContext.theme.mutedText
    }
    Repeater {
        model: reviews.screenState.reviewRows

        Rectangle {
            id: review
            required property var modelData
            objectName: "reviewTile"
            width: parent?.width ?? 0
            height: reviewBody.implicitHeight + 24
            radius: 14
            color: AppContext.theme.card

            Row {
                id: reviewBody
                x: 12
                y: 12
                width: review.width - 24
                spacing: 10

                ReviewerAvatar {
                    letterName: "reviewLetter"
                    letter: review.modelData.letter
                    photo: review.modelData.photo
                }
                Column {
                    width: parent.width - 42
                    spacing: 4

                    Item {
                        width: parent.width
                        height: reviewerName.implicitHeight

                        KavriText {
                            id: reviewerName
                            objectName: "reviewerName"
                            anchors.left: parent.left
                            width: parent.width - reviewStars.width - 8
                            userText: review.modelData.name
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        StarRating {
                            id: reviewStars
                            objectName: "reviewStars"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            rating: review.modelData.rating
                            color: AppContext.theme.starDisplay
                            size: 12
                        }
                    }
                    KavriText {
                        objectName: "reviewComment"
                        width: parent.width
                        visible: review.modelData.comment !== ""
                        userText: review.modelData.comment
                        color: AppContext.theme.bodyText
                        lineHeight: 1.4
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
