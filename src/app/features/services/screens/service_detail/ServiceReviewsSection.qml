pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// "Reviews", "Write a review" for signed-in visitors, and the five newest reviews.
Column {
    id: reviews
    objectName: "reviewsSection"

    required property ServiceDetailScreenState screen
    required property Item page

    spacing: 10

    Item {
        width: parent.width
        height: Math.max(reviewsHeading.implicitHeight, writeButton.implicitHeight)

        KavriText {
            id: reviewsHeading
            anchors.verticalCenter: parent.verticalCenter
            text: "Reviews"
            font.pixelSize: 16
            font.bold: true
        }
        Row {
            id: writeButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: reviews.screen.canWriteReview
            spacing: 4

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "rate_review"
                size: 16
                color: AppContext.theme.primary
            }
            LinkText {
                objectName: "writeReviewButton"
                text: "Write a review"
                onClicked: reviews.screen.writeReview(reviews.page)
            }
        }
    }
    Spinner {
        objectName: "reviewsSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: reviews.screen.reviewsState === "loading"
    }
    KavriText {
        objectName: "noReviews"
        width: parent.width
        visible: reviews.screen.reviewsState === "empty"
        horizontalAlignment: Text.AlignHCenter
        text: "No reviews yet."
        color: AppContext.theme.mutedText
    }
    Repeater {
        model: reviews.screen.reviewRows

        Rectangle {
            id: review
            required property var modelData
            objectName: "reviewTile"
            width: parent?.width ?? 0
            height: reviewBody.implicitHeight + 24
            radius: 14
            color: AppContext.theme.card

            Column {
                id: reviewBody
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6

                Row {
                    width: parent.width
                    spacing: 10

                    ReviewerAvatar {
                        letterName: "reviewerLetter"
                        letter: review.modelData.letter
                        photo: review.modelData.photo
                    }
                    Column {
                        width: parent.width - 42 - reviewStars.width - 10
                        KavriText {
                            objectName: "reviewerName"
                            width: parent.width
                            userText: review.modelData.name
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        KavriText {
                            width: parent.width
                            text: review.modelData.age
                            color: AppContext.theme.mutedText
                            font.pixelSize: 11
                        }
                    }
                    StarRating {
                        id: reviewStars
                        rating: review.modelData.rating
                        size: 12
                    }
                }
                KavriText {
                    objectName: "reviewComment"
                    width: parent.width
                    visible: review.modelData.comment !== ""
                    userText: review.modelData.comment
                    color: AppContext.theme.bodyText
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
