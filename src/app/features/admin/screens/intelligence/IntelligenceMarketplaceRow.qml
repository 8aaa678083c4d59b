import QtQuick
import Kavri

// The marketplace's counts: products, services and users.
Row {
    id: statRow

    required property IntelligenceDashboardScreenState screenState

    spacing: 10

    IntelligenceStatCard {
        objectName: "productsStat"
        width: (statRow.width - 2 * statRow.spacing) / 3
        label: "Products"
        value: statRow.screenState.productsText
        icon: "shopping_bag"
        accent: AppContext.theme.primary
    }
    IntelligenceStatCard {
        objectName: "servicesStat"
        width: (statRow.width - 2 * statRow.spacing) / 3
        label: "Services"
        value: statRow.screenState.servicesText
        icon: "handyman"
        accent: AppContext.theme.secondary
    }
    IntelligenceStatCard {
        objectName: "usersStat"
        width: (statRow.width - 2 * statRow.spacing) / 3
        label: "Users"
        value: statRow.screenState.usersText
        icon: "people"
        accent: statRow.screenState.warningColor
    }
}
