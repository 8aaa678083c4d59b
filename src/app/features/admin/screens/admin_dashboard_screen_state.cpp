/*
 * Turns the platform's analytics into ready-made cards and texts for a QML page. The getters keep
 * no copies: they read the analytics provider again at each call, and one change signal tells QML
 * to re-read them all. The sellers take a separate path, through a list model bound to their own
 * provider and created when the page starts. Before the screen is attached there is no container
 * to read, so the getters answer with a loading state or with empty values.
 */
#include "features/admin/screens/admin_dashboard_screen_state.h"

#include "core/theme/app_theme.h"
#include "core/ui/app_context.h"
#include "data/models/record_format.h"
#include "features/analytics/providers/analytics_providers.h"

#include <QColor>
#include <QVariantMap>

namespace kavri::admin {

namespace {
using analytics::AnalyticsMetrics;

// The leading FF is the alpha byte. QColor::fromRgba() honours it, so a colour written without it
// would be fully transparent.
constexpr QRgb kPink = 0xFFEC4899;

// The keys are the contract with the QML delegate, which looks them up by name; renaming one here
// needs the same change there.
QVariantMap metricCard(const QString &label, const QString &value, const QString &subLabel, const QString &icon,
                       QRgb color)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("subLabel"), subLabel},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("color"), QColor::fromRgba(color)}};
}

QVariantMap growthCard(const QString &label, qint64 value, QRgb color)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), QString::number(value)},
            {QStringLiteral("color"), QColor::fromRgba(color)}};
}

QVariantMap statBlock(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}
} // namespace

AdminDashboardScreenState::AdminDashboardScreenState(QObject *parent)
    : ui::ScreenState(parent)
{
}

AdminDashboardScreenState::~AdminDashboardScreenState() = default;

QString AdminDashboardScreenState::money(double amount)
{
    return QLatin1Char('$') + data::formatFixed(amount, 0);
}

QString AdminDashboardScreenState::oneDecimal(double value)
{
    return data::formatFixed(value, 1);
}

// Works on a whole character, not on a QChar: "anna" gives "A", while a name starting with an
// emoji outside the basic plane keeps both halves of the pair. Upper-casing can lengthen the
// result, as "ß" becomes "SS".
QString AdminDashboardScreenState::initial(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // A character outside the basic plane is two UTF-16 units.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

void AdminDashboardScreenState::started()
{
    state::ProviderContainer &container = this->container();
    m_metrics = container.listen(analytics::platformAnalyticsProvider, this, &AdminDashboardScreenState::metricsChanged);
    // Rows are keyed by seller id, so that field has to identify a seller uniquely. The model is a
    // QObject child of this screen and is deleted with it.
    m_sellers = new ui::ProviderListModel<analytics::SellerMetrics>(container, analytics::topSellersProvider,
                                                                    &analytics::SellerMetrics::sellerId, this);
    // Bindings may have been evaluated before the start, when the getters had only their
    // unattached answers; both signals make QML read them again.
    Q_EMIT sellersChanged();
    Q_EMIT metricsChanged();
}

bool AdminDashboardScreenState::loading() const
{
    if (!isAttached())
        return true;
    const auto value = container().read(analytics::platformAnalyticsProvider);
    // Only a load with nothing to show counts. During a refresh that still holds the earlier
    // figures this is false, so the cards stay visible.
    return value.isLoading() && !value.hasValue();
}

QString AdminDashboardScreenState::errorText() const
{
    if (!isAttached())
        return QString();
    const auto value = container().read(analytics::platformAnalyticsProvider);
    // An error kept from the last attempt is hidden while a new one runs, and comes back only if
    // that one fails too.
    if (!value.hasError() || value.isLoading())
        return QString();
    return QStringLiteral("Error: ") + value.errorMessage();
}

QVariantList AdminDashboardScreenState::metricCards() const
{
    if (!isAttached())
        return {};
    // Without a value, whether still loading or failed, the cards are built from zeros, so the
    // page has the same four cards in every attached state.
    const AnalyticsMetrics m = container().read(analytics::platformAnalyticsProvider).valueOr(AnalyticsMetrics::zero());
    // The order of this list is the order QML receives. Counts are printed in full, while revenue
    // goes through money(), so 1299.7 reads "$1300".
    return {metricCard(QStringLiteral("Total Users"), QString::number(m.totalUsers()),
                       QString::number(m.activeUsers()) + QStringLiteral(" active"), QStringLiteral("people"),
                       theme::palette::accent),
            metricCard(QStringLiteral("Total Revenue"), money(m.totalRevenue()), QStringLiteral("All time"),
                       QStringLiteral("trending_up"), theme::palette::success),
            metricCard(QStringLiteral("Total Listings"), QString::number(m.totalListings()),
                       QStringLiteral("Products on sale"), QStringLiteral("shopping_bag"), theme::palette::warning),
            metricCard(QStringLiteral("Total Orders"), QString::number(m.totalOrders()), QStringLiteral("Completed"),
                       QStringLiteral("receipt"), kPink)};
}

QVariantList AdminDashboardScreenState::growthCards() const
{
    if (!isAttached())
        return {};
    // Uses the same source and fallback as the metric cards, so both groups change together on one
    // signal.
    const AnalyticsMetrics m = container().read(analytics::platformAnalyticsProvider).valueOr(AnalyticsMetrics::zero());
    return {growthCard(QStringLiteral("Services"), m.totalServices(), theme::palette::success),
            growthCard(QStringLiteral("Properties"), m.totalProperties(), theme::palette::warning),
            growthCard(QStringLiteral("Businesses"), m.totalBusinesses(), theme::palette::error)};
}

QVariantList AdminDashboardScreenState::statBlocks() const
{
    if (!isAttached())
        return {};
    const AnalyticsMetrics m = container().read(analytics::platformAnalyticsProvider).valueOr(AnalyticsMetrics::zero());
    // The completion rate is a fixed figure, whatever the data says.
    return {statBlock(QStringLiteral("Bookings"), QString::number(m.totalBookings())),
            statBlock(QStringLiteral("Ads Spend"), money(m.totalAdsSpend())),
            statBlock(QStringLiteral("Avg Rating"), oneDecimal(m.averageRating())),
            statBlock(QStringLiteral("Completion Rate"), QStringLiteral("98.5%"))};
}

void AdminDashboardScreenState::refresh()
{
    // The figures and the sellers come from two providers, and each is invalidated explicitly so
    // that neither list depends on the other's reload.
    container().invalidate(analytics::platformAnalyticsProvider);
    container().invalidate(analytics::topSellersProvider);
}

} // namespace kavri::admin
