import QtQuick
import Kavri

// The blue verified tick shown beside the names of verified sellers and businesses.
Icon {
    id: badge
    objectName: "verifiedBadge"

    name: "verified"
    size: 16
    color: AppContext.theme.verified
}
