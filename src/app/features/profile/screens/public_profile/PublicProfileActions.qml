pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// "Message" and follow, side by side.
Row {
    id: actions

    required property PublicProfileScreenState screenState
    required property string userId

    spacing: 12

    PublicProfileMessageButton {
        width: (actions.width - actions.spacing) / 2
        onClicked: actions.screenState.message()
    }
    // Made with the page, so its flag is read once the page is there.
    Repeater {
        model: actions.screenState.phase === "page" ? 1 : 0

        PublicProfileFollowButton {
            width: (actions.width - actions.spacing) / 2
            followingId: actions.userId
        }
    }
}
