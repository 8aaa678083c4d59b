pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The five newest reviews.
StartColumn {
    id: reviews

    required property BusinessDetailScreenState screenState

    objectName: "reviewsSection"
    x: 16
    width: parent.width - 32
    spacing: 10

    KavriText {
        objectName: "reviewsTitle"
        text: "Reviews"
        font.pixelSize: 16
        font.bold: true
    }
    Spinner {
        objectName: "reviewsSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: reviews.screenState.reviewsState === "loading"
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
                            objectName: "reviewStars"
                            anchors.verticalCenter: parent.verticalCenter
                            rating: review.modelData.stars
                            color: AppContext.theme.starDisplay
                            size: 14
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
