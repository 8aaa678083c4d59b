pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The newest reviews (five shown, all counted) and "Write a review".
SectionCard {
    id: reviews
    objectName: "reviewsSection"

    required property ListingDetailScreenState screen
    required property Item page

    Item {
        width: parent.width
        height: Math.max(reviewsHeading.implicitHeight, writeButton.implicitHeight)

        KavriText {
            id: reviewsHeading
            objectName: "reviewsHeading"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: reviews.screen.reviewsHeading
            font.pixelSize: 16
            font.bold: true
        }
        LinkText {
            id: writeButton
            objectName: "writeReviewButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: reviews.screen.canWriteReview
            text: "Write a review"
            onClicked: reviews.screen.writeReview(reviews.page)
        }
    }
    KavriText {
        objectName: "noReviews"
        width: parent.width
        visible: reviews.screen.reviewRows.length === 0
        text: "No reviews yet. Be the first to review this seller."
        color: AppContext.theme.mutedText
        wrapMode: Text.Wrap
    }
    Repeater {
        model: reviews.screen.reviewRows

        Column {
            id: review
            required property var modelData
            objectName: "reviewRow"
            width: parent?.width ?? 0
            spacing: 4

            Row {
                id: reviewHead
                width: parent.width
                spacing: 8

                KavriText {
                    objectName: "reviewerName"
                    width: Math.min(implicitWidth, reviewHead.width - reviewStars.width - reviewHead.spacing)
                    userText: review.modelData.name
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                StarRating {
                    id: reviewStars
                    anchors.verticalCenter: parent.verticalCenter
                    rating: review.modelData.rating
                    color: AppContext.theme.starInput
                    size: 14
                }
            }
            KavriText {
                objectName: "reviewComment"
                width: parent.width
                visible: review.modelData.comment !== ""
                userText: review.modelData.comment
                color: AppContext.theme.mutedText
                wrapMode: Text.Wrap
            }
        }
    }
}
