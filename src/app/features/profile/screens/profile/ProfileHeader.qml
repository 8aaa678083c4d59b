pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The header that scrolls away: cover, avatar, name, counters, bio and the three buttons.
Column {
    id: header

    required property ProfileScreenState shop
    required property Item page

    spacing: 12

    ProfileCover {
        width: header.width
        shop: header.shop
    }

    ProfileIdentity {
        x: 16
        width: header.width - 32
        shop: header.shop
    }

    KavriText {
        objectName: "profileBio"
        x: 16
        width: header.width - 32
        visible: header.shop.bio !== ""
        text: header.shop.bio
        wrapMode: Text.Wrap
        color: AppContext.theme.mutedText
        font.pixelSize: 14
    }

    Row {
        id: buttons
        x: 16
        width: header.width - 32
        spacing: 8

        ProfileHeaderButton {
            objectName: "editShopButton"
            width: (buttons.width - 2 * buttons.spacing) / 3
            icon.name: header.shop.signedIn ? "edit" : "lock"
            text: header.shop.signedIn ? "Edit Shop" : "Sign Up"
            tint: AppContext.theme.primary
            onClicked: header.shop.editOrSignUp()
        }
        ProfileHeaderButton {
            objectName: "adsButton"
            width: (buttons.width - 2 * buttons.spacing) / 3
            icon.name: "trending_up"
            text: "Ads"
            tint: header.shop.adsColor
            onClicked: header.shop.openAds(header.page)
        }
        ProfileHeaderButton {
            objectName: "analyticsButton"
            width: (buttons.width - 2 * buttons.spacing) / 3
            icon.name: header.shop.signedIn ? "analytics" : "lock"
            text: "Analytics"
            tint: header.shop.analyticsColor
            onClicked: header.shop.openAnalytics()
        }
    }
}
