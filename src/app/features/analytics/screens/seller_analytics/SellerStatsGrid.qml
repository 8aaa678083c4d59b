import QtQuick
import Kavri

// Four counters of the seller's metrics in two columns.
Grid {
    id: stats

    property string listings
    property string reviews
    property string rating
    property string followers
    columns: 2
    columnSpacing: 12
    rowSpacing: 12

    FigureCard {
        objectName: "listingsStat"
        width: (stats.width - stats.columnSpacing) / 2
        height: 84
        valueSize: 22
        label: "Active Listings"
        value: stats.listings
    }
    FigureCard {
        objectName: "reviewsStat"
        width: (stats.width - stats.columnSpacing) / 2
        height: 84
        valueSize: 22
        label: "Total Reviews"
        value: stats.reviews
    }
    FigureCard {
        objectName: "ratingStat"
        width: (stats.width - stats.columnSpacing) / 2
        height: 84
        valueSize: 22
        label: "Avg Rating"
        value: stats.rating
    }
    FigureCard {
        objectName: "followersStat"
        width: (stats.width - stats.columnSpacing) / 2
        height: 84
        valueSize: 22
        label: "Followers"
        value: stats.followers
    }
}
