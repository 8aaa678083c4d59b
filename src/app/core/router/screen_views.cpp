/*
 * Turns the screen name of a route into the URL of the QML file to load for it. A single
 * name-to-URL table answers both the lookup and the question whether a screen has a view of its
 * own, so the two cannot disagree. A name missing from the table is not an error: the lookup falls
 * back to the placeholder page. The table is built on first use and not changed afterwards, so the
 * functions can be called in any order.
 */
#include "core/router/screen_views.h"

#include <QHash>

namespace kavri::router {

namespace {
// `path` is relative and has no leading slash, because the prefix already ends in one:
// "shell/MainScaffold.qml" becomes "qrc:/qt/qml/Kavri/shell/MainScaffold.qml". Nothing here checks
// that the file exists, so a mistyped path shows only when the page is loaded.
QUrl moduleFile(const char *path)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kavri/") + QLatin1String(path));
}

// Keys are compared exactly, including case. A new screen needs an entry here, or it quietly opens
// the placeholder. If a name is listed twice, the later entry wins.
const QHash<QString, QUrl> &views()
{
    // A local static is built once, on the first call, even when threads race for it, and the
    // returned reference stays valid between calls.
    static const QHash<QString, QUrl> table{
        {QStringLiteral("RouterErrorPage"), moduleFile("core/router/RouterErrorPage.qml")},
        {QStringLiteral("MainScaffold"), moduleFile("shell/MainScaffold.qml")},
        {QStringLiteral("SplashScreen"), moduleFile("features/auth/screens/SplashScreen.qml")},
        {QStringLiteral("OtpScreen"), moduleFile("features/auth/screens/OtpScreen.qml")},
        {QStringLiteral("SimpleLoginScreen"), moduleFile("features/auth/screens/SimpleLoginScreen.qml")},
        {QStringLiteral("TermsScreen"), moduleFile("features/legal/screens/TermsScreen.qml")},
        {QStringLiteral("PrivacyPolicyScreen"), moduleFile("features/legal/screens/PrivacyPolicyScreen.qml")},
        {QStringLiteral("ChatScreen"), moduleFile("features/messaging/screens/ChatScreen.qml")},
        {QStringLiteral("SellerAnalyticsScreen"), moduleFile("features/analytics/screens/SellerAnalyticsScreen.qml")},
        {QStringLiteral("CreateBusinessScreen"), moduleFile("features/businesses/screens/CreateBusinessScreen.qml")},
        {QStringLiteral("AdsDashboardScreen"), moduleFile("features/ads/screens/AdsDashboardScreen.qml")},
        {QStringLiteral("CreateAdScreen"), moduleFile("features/ads/screens/CreateAdScreen.qml")},
        {QStringLiteral("AdminDashboardScreen"), moduleFile("features/admin/screens/AdminDashboardScreen.qml")},
        {QStringLiteral("IntelligenceDashboardScreen"), moduleFile("features/admin/screens/IntelligenceDashboardScreen.qml")},
        {QStringLiteral("HomeScreen"), moduleFile("features/home/screens/HomeScreen.qml")},
        {QStringLiteral("SearchScreen"), moduleFile("features/search/screens/SearchScreen.qml")},
        {QStringLiteral("ListingDetailScreen"), moduleFile("features/listings/screens/ListingDetailScreen.qml")},
        {QStringLiteral("CreateHubScreen"), moduleFile("features/create/screens/CreateHubScreen.qml")},
        {QStringLiteral("PostListingScreen"), moduleFile("features/listings/screens/PostListingScreen.qml")},
        {QStringLiteral("BusinessesScreen"), moduleFile("features/businesses/screens/BusinessesScreen.qml")},
        {QStringLiteral("BusinessDetailScreen"), moduleFile("features/businesses/screens/BusinessDetailScreen.qml")},
        {QStringLiteral("ServiceDetailScreen"), moduleFile("features/services/screens/ServiceDetailScreen.qml")},
        {QStringLiteral("MyBusinessesScreen"), moduleFile("features/businesses/screens/MyBusinessesScreen.qml")},
        {QStringLiteral("PropertiesScreen"), moduleFile("features/properties/screens/PropertiesScreen.qml")},
        {QStringLiteral("PropertyDetailScreen"), moduleFile("features/properties/screens/PropertyDetailScreen.qml")},
        {QStringLiteral("CreatePropertyScreen"), moduleFile("features/properties/screens/CreatePropertyScreen.qml")},
        {QStringLiteral("CreateServiceScreen"), moduleFile("features/services/screens/CreateServiceScreen.qml")},
        {QStringLiteral("BookingsScreen"), moduleFile("features/services/screens/BookingsScreen.qml")},
        {QStringLiteral("NotificationsScreen"), moduleFile("features/notifications/screens/NotificationsScreen.qml")},
        {QStringLiteral("MessagesScreen"), moduleFile("features/messaging/screens/MessagesScreen.qml")},
        {QStringLiteral("ProfileScreen"), moduleFile("features/profile/screens/ProfileScreen.qml")},
        {QStringLiteral("EditProfilePage"), moduleFile("features/profile/screens/EditProfilePage.qml")},
        {QStringLiteral("OrdersScreen"), moduleFile("features/orders/screens/OrdersScreen.qml")},
        {QStringLiteral("GetVerifiedScreen"), moduleFile("features/verification/screens/GetVerifiedScreen.qml")},
        {QStringLiteral("SettingsScreen"), moduleFile("features/settings/screens/SettingsScreen.qml")},
        {QStringLiteral("PublicProfileScreen"), moduleFile("features/profile/screens/PublicProfileScreen.qml")},
    };
    return table;
}
} // namespace

// Kept out of the table, so that hasOwnView stays false for a screen that merely falls back to
// this page.
QUrl placeholderView()
{
    return moduleFile("core/router/PlaceholderPage.qml");
}

bool hasOwnView(const QString &screen)
{
    return views().contains(screen);
}

// "HomeScreen" gives its file under features/home/screens, while "homescreen" or an empty name
// gives the placeholder. The lookup inserts nothing for an unknown name.
QUrl viewForScreen(const QString &screen)
{
    return views().value(screen, placeholderView());
}

} // namespace kavri::router
