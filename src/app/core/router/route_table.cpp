/*
 * Holds the fixed list of routes and finds the one that fits a path. Each entry ties a pattern to
 * a screen name, says whether the page belongs on the shell, and carries a function that makes the
 * screen's arguments from path parameters, query and handed-over values. matchRoute just picks the
 * entry and decodes the parameters; the router calls the entry's functions afterwards and shows an
 * error page when the arguments function throws PageBuildError. The table is built on first use
 * and has to stay unchanged, since matches point into it.
 */
#include "core/router/route_table.h"

#include <QStringList>
#include <QUrl>

namespace kavri::router {

namespace {

QVariantMap none(const RouteInput &)
{
    return {};
}

std::function<QVariantMap(const RouteInput &)> pathParameter(const QString &param, const QString &argument)
{
    // Both names are captured by value, because the function lives on in the table after this
    // call. With "/seller/:id", the path "/seller/7" gives the argument userId "7".
    return [param, argument](const RouteInput &input) { return QVariantMap{{argument, input.params.value(param)}}; };
}

bool isText(const QVariant &value)
{
    // Only a real string counts, so a phone number handed over as an integer is refused, not
    // converted.
    return value.typeId() == QMetaType::QString;
}

// "/otp": the phone number handed over as text; empty without one.
QVariantMap otpArguments(const RouteInput &input)
{
    if (!input.extra.isValid() || input.extra.isNull())
        return {{QStringLiteral("phone"), QString()}};
    if (!isText(input.extra))
        throw PageBuildError("the phone number handed to /otp must be text");
    return {{QStringLiteral("phone"), input.extra.toString()}};
}

// "/chat/:conversationId": the other person's id, name and photo from a map handed over, if any.
QVariantMap chatArguments(const RouteInput &input)
{
    QVariantMap extra;
    if (input.extra.isValid() && !input.extra.isNull()) {
        if (input.extra.typeId() != QMetaType::QVariantMap)
            throw PageBuildError("the values handed to /chat must be a map");
        extra = input.extra.toMap();
    }
    // Missing and null entries both give none, which leaves the default to the caller, while a
    // value of another type throws.
    auto textEntry = [&extra](const QString &key) -> std::optional<QString> {
        const QVariant value = extra.value(key);
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        if (!isText(value))
            throw PageBuildError(QStringLiteral("\"%1\" handed to /chat must be text").arg(key).toStdString());
        return value.toString();
    };
    // The conversation id comes from the path alone; an entry of that name in the map is ignored.
    QVariantMap arguments{
        {QStringLiteral("conversationId"), input.params.value(QStringLiteral("conversationId"))},
        {QStringLiteral("otherUserId"), textEntry(QStringLiteral("otherUserId")).value_or(QString())},
        {QStringLiteral("otherUserName"), textEntry(QStringLiteral("otherUserName")).value_or(QStringLiteral("User"))},
    };
    // Without a photo the key is left out altogether, unlike the other person's id and name, which
    // fall back to "" and "User".
    if (const auto photo = textEntry(QStringLiteral("otherUserPhoto")))
        arguments.insert(QStringLiteral("otherUserPhoto"), *photo);
    return arguments;
}

bool savedTab(const RouteInput &input)
{
    // The comparison is exact: "?tab=saved" gives true, "?tab=Saved" and a missing tab give false.
    // The profile's arguments and its key both ask here, so they cannot disagree.
    return input.query.queryItemValue(QStringLiteral("tab"), QUrl::FullyDecoded) == QLatin1String("saved");
}

RouteDefinition route(QString pattern, QString screen,
                      std::function<QVariantMap(const RouteInput &)> arguments = none)
{
    // The false keeps the page off the shell. The empty last value means no page key; the router
    // tests for that before calling it.
    return RouteDefinition{std::move(pattern), std::move(screen), false, std::move(arguments), {}};
}

RouteDefinition tab(QString pattern, QString screen)
{
    return RouteDefinition{std::move(pattern), std::move(screen), true, none, {}};
}

QList<RouteDefinition> makeTable()
{
    // The profile is the one tab with arguments and a key, so both are set after tab() has made
    // the entry. "/profile?tab=saved" gives initialTab 1 and the key "profile-saved".
    RouteDefinition profile = tab(QStringLiteral("/profile"), QStringLiteral("ProfileScreen"));
    profile.arguments = [](const RouteInput &input) {
        return QVariantMap{{QStringLiteral("initialTab"), savedTab(input) ? 1 : 0}};
    };
    // The key makes "/profile" and "/profile?tab=saved" different pages, so the screen opens anew.
    profile.pageKey = [](const RouteInput &input) {
        return QStringLiteral("profile-") + (savedTab(input) ? QStringLiteral("saved") : QStringLiteral("listings"));
    };
    const QString id = QStringLiteral("id");
    // The first fitting entry wins. No path fits two of these patterns, but a fixed path such as
    // "/product/new" would have to stand before "/product/:id" to be reached.
    return {
        route(QStringLiteral("/splash"), QStringLiteral("SplashScreen")),
        route(QStringLiteral("/login"), QStringLiteral("SimpleLoginScreen")),
        route(QStringLiteral("/otp"), QStringLiteral("OtpScreen"), otpArguments),
        tab(QStringLiteral("/home"), QStringLiteral("HomeScreen")),
        tab(QStringLiteral("/search"), QStringLiteral("SearchScreen")),
        tab(QStringLiteral("/create"), QStringLiteral("CreateHubScreen")),
        tab(QStringLiteral("/messages"), QStringLiteral("MessagesScreen")),
        profile,
        route(QStringLiteral("/product/:id"), QStringLiteral("ListingDetailScreen"), pathParameter(id, id)),
        route(QStringLiteral("/create/product"), QStringLiteral("PostListingScreen")),
        route(QStringLiteral("/service/:id"), QStringLiteral("ServiceDetailScreen"), pathParameter(id, id)),
        route(QStringLiteral("/create/service"), QStringLiteral("CreateServiceScreen")),
        route(QStringLiteral("/properties"), QStringLiteral("PropertiesScreen")),
        route(QStringLiteral("/property/:id"), QStringLiteral("PropertyDetailScreen"), pathParameter(id, id)),
        route(QStringLiteral("/create/property"), QStringLiteral("CreatePropertyScreen")),
        route(QStringLiteral("/businesses"), QStringLiteral("BusinessesScreen")),
        route(QStringLiteral("/business/:id"), QStringLiteral("BusinessDetailScreen"), pathParameter(id, id)),
        route(QStringLiteral("/create/business"), QStringLiteral("CreateBusinessScreen"),
              [](const RouteInput &) { return QVariantMap{{QStringLiteral("isShop"), false}}; }),
        route(QStringLiteral("/create/shop"), QStringLiteral("CreateBusinessScreen"),
              [](const RouteInput &) { return QVariantMap{{QStringLiteral("isShop"), true}}; }),
        route(QStringLiteral("/admin/intelligence"), QStringLiteral("IntelligenceDashboardScreen")),
        route(QStringLiteral("/terms"), QStringLiteral("TermsScreen")),
        route(QStringLiteral("/privacy"), QStringLiteral("PrivacyPolicyScreen")),
        route(QStringLiteral("/chat/:conversationId"), QStringLiteral("ChatScreen"), chatArguments),
        route(QStringLiteral("/my-businesses"), QStringLiteral("MyBusinessesScreen")),
        route(QStringLiteral("/seller/:id"), QStringLiteral("PublicProfileScreen"),
              pathParameter(id, QStringLiteral("userId"))),
        route(QStringLiteral("/verify"), QStringLiteral("GetVerifiedScreen")),
        route(QStringLiteral("/orders"), QStringLiteral("OrdersScreen")),
        route(QStringLiteral("/bookings"), QStringLiteral("BookingsScreen")),
        route(QStringLiteral("/ads"), QStringLiteral("AdsDashboardScreen")),
        route(QStringLiteral("/create/ad"), QStringLiteral("CreateAdScreen")),
        route(QStringLiteral("/notifications"), QStringLiteral("NotificationsScreen")),
        route(QStringLiteral("/settings"), QStringLiteral("SettingsScreen")),
        route(QStringLiteral("/analytics"), QStringLiteral("SellerAnalyticsScreen")),
        route(QStringLiteral("/admin"), QStringLiteral("AdminDashboardScreen")),
    };
}

} // namespace

const QList<RouteDefinition> &routeTable()
{
    static const QList<RouteDefinition> table = makeTable();
    return table;
}

std::optional<RouteMatch> matchRoute(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Split before decoding: an encoded "/" belongs to its segment.
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    for (const RouteDefinition &definition : routeTable()) {
        const QStringList pattern = definition.pattern.mid(1).split(QLatin1Char('/'));
        // The segment counts have to be equal, so "/home/" with its empty second segment does not
        // match "/home".
        if (pattern.size() != segments.size())
            continue;
        // Made anew for each entry, so parameters from a failed attempt do not carry over.
        RouteMatch match{&definition, {}};
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            // A parameter needs a non-empty segment: "/product/" matches nothing, while
            // "/product/a%2Fb" gives the id "a/b". The comma expression stores the value and then
            // yields true. Fixed segments are compared after decoding, and case counts.
            if (pattern[i].startsWith(QLatin1Char(':')))
                matches = !segments[i].isEmpty()
                          && (match.params.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8())), true);
            else
                matches = pattern[i] == QUrl::fromPercentEncoding(segments[i].toUtf8());
        }
        if (matches)
            return match;
    }
    return std::nullopt;
}

} // namespace kavri::router
