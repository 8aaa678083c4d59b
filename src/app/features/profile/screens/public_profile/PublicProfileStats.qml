import QtQuick
import Kavri

// The rating, the reviews and the followers in three equal columns.
Row {
    id: stats

    required property PublicProfileScreenState screenState

    PublicProfileStat {
        objectName: "ratingStat"
        width: stats.width / 3
        value: stats.screenState.ratingText
        label: "rating"
    }
    PublicProfileStat {
        objectName: "reviewsStat"
        width: stats.width / 3
        value: stats.screenState.reviewsText
        label: "reviews"
    }
    PublicProfileStat {
        objectName: "followersStat"
        width: stats.width / 3
        value: stats.screenState.followersText
        label: "followers"
    }
}
