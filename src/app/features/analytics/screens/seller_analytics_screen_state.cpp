/*
 * Feeds the seller analytics screen from four providers: the seller's metrics, the hide-revenue
 * switch, the region preferences and the sales summary. started() subscribes to the first two, and
 * onMetrics() adds the other two once metrics have arrived without an error. The subscriptions
 * only announce changes; the getters read the current values from the container each time, so no
 * figures are stored here. An active m_sales marks that the sales may be read.
 */
#include "features/analytics/screens/seller_analytics_screen_state.h"

#include "core/providers/settings_providers.h"
#include "core/ui/app_context.h"
#include "data/models/record_format.h"
#include "features/analytics/providers/analytics_providers.h"
#include "features/sales/providers/my_sales_provider.h"

#include <QVariantMap>

namespace kavri::analytics {

namespace {
// The same length for every amount, so the mask does not show how many digits are hidden.
const QString kMask = QStringLiteral("••••••");

SellerMetrics metricsOf(const state::AsyncValue<SellerMetrics> &value)
{
    // Metrics with no value yet, or none because of an error, count as the empty metrics, so the
    // number texts show 0.
    return value.valueOr(SellerMetrics());
}
} // namespace

SellerAnalyticsScreenState::SellerAnalyticsScreenState(QObject *parent)
    : ui::ScreenState(parent)
{
}

SellerAnalyticsScreenState::~SellerAnalyticsScreenState() = default;

QString SellerAnalyticsScreenState::revenueLabel(bool hidden, const QString &currency, double revenue)
{
    // Decided before any formatting, so a hidden amount never enters the text. Shown, "USD" and
    // 1234 give "USD 1234".
    if (hidden)
        return kMask;
    return currency + QLatin1Char(' ') + data::formatFixed(revenue, 0);
}

QString SellerAnalyticsScreenState::ratingLabel(double rating)
{
    // A rating of 0 stands for no rating and shows a dash; 4.5 shows as "4.5".
    return rating > 0 ? data::formatFixed(rating, 1) : QStringLiteral("—");
}

QString SellerAnalyticsScreenState::samplePrice(int n)
{
    return QLatin1Char('$') + data::formatFixed(50.0 * n, 1);
}

void SellerAnalyticsScreenState::started()
{
    // The local variable hides the method of the same name even in its own initializer, hence the
    // explicit this.
    state::ProviderContainer &container = this->container();
    m_hidden = container.listen(hideRevenueProvider, this, &SellerAnalyticsScreenState::onHidden);
    m_metrics = container.listen(myAnalyticsProvider, this, &SellerAnalyticsScreenState::onMetrics);
    // Both handlers run once by hand, so bindings that were read before the screen was attached
    // are evaluated again without waiting for a provider to change.
    onHidden();
    onMetrics();
}

void SellerAnalyticsScreenState::onHidden()
{
    Q_EMIT revenueHiddenChanged();
    // The revenue text is masked by the same switch, so the performance cards have to be read
    // again as well.
    Q_EMIT performanceChanged();
}

// The performance cards exist once the metrics have a value; only then do they load the sales.
void SellerAnalyticsScreenState::onMetrics()
{
    // loading() is also false after a failed first load, so the error text is tested too. The
    // isActive() test makes this happen once: later metrics reloads keep the existing
    // subscriptions.
    if (!m_sales.isActive() && !loading() && errorText().isEmpty()) {
        state::ProviderContainer &container = this->container();
        m_region = container.listen(regionPrefsProvider, this, &SellerAnalyticsScreenState::performanceChanged);
        m_sales = container.listen(sales::mySalesProvider, this, &SellerAnalyticsScreenState::performanceChanged);
        // The getters were giving their placeholder values until now, so the switch to real sales
        // is announced here.
        Q_EMIT performanceChanged();
    }
    Q_EMIT metricsChanged();
}

bool SellerAnalyticsScreenState::loading() const
{
    if (!isAttached())
        return true;
    const auto value = container().read(myAnalyticsProvider);
    // A reload that still has an earlier value does not count as loading, so the screen keeps its
    // figures instead of returning to the first-load view.
    return value.isLoading() && !value.hasValue();
}

QString SellerAnalyticsScreenState::errorText() const
{
    if (!isAttached())
        return QString();
    const auto value = container().read(myAnalyticsProvider);
    // While a retry runs, the old error is held back; with no value to show, loading() is true in
    // that time.
    if (!value.hasError() || value.isLoading())
        return QString();
    return QStringLiteral("Error: ") + value.errorMessage();
}

QString SellerAnalyticsScreenState::listingsText() const
{
    return isAttached() ? QString::number(metricsOf(container().read(myAnalyticsProvider)).listings()) : QString();
}

QString SellerAnalyticsScreenState::reviewsText() const
{
    return isAttached() ? QString::number(metricsOf(container().read(myAnalyticsProvider)).reviews()) : QString();
}

QString SellerAnalyticsScreenState::ratingText() const
{
    return isAttached() ? ratingLabel(metricsOf(container().read(myAnalyticsProvider)).rating()) : QString();
}

QString SellerAnalyticsScreenState::followersText() const
{
    return isAttached() ? QString::number(metricsOf(container().read(myAnalyticsProvider)).followers())
                        : QString();
}

bool SellerAnalyticsScreenState::revenueHidden() const
{
    return isAttached() && container().read(hideRevenueProvider);
}

QString SellerAnalyticsScreenState::toggleIcon() const
{
    return revenueHidden() ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
}

QString SellerAnalyticsScreenState::toggleTooltip() const
{
    return revenueHidden() ? QStringLiteral("Show revenue") : QStringLiteral("Hide revenue");
}

QString SellerAnalyticsScreenState::revenueIcon() const
{
    return revenueHidden() ? QStringLiteral("visibility_off") : QStringLiteral("trending_up");
}

// Loading or failed sales read as (0, 0.0).
QString SellerAnalyticsScreenState::revenueText() const
{
    // Tested first so that this getter does not read the sales before onMetrics() has subscribed
    // to them.
    if (!m_sales.isActive())
        return revenueLabel(revenueHidden(), QString(), 0);
    const sales::SalesSummary summary = container().read(sales::mySalesProvider).valueOr(sales::SalesSummary{});
    return revenueLabel(revenueHidden(), container().read(regionPrefsProvider).currency(), summary.revenue);
}

QString SellerAnalyticsScreenState::itemsSoldText() const
{
    if (!m_sales.isActive())
        return QStringLiteral("0");
    return QString::number(container().read(sales::mySalesProvider).valueOr(sales::SalesSummary{}).count);
}

QVariantList SellerAnalyticsScreenState::topProducts() const
{
    QVariantList rows;
    // The rows are fixed text apart from the number: n = 1 gives "Product 1" at "$50.0", n = 3
    // gives "Product 3" at "$150.0".
    for (int n = 1; n <= 3; ++n)
        rows.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("Product %1").arg(n)},
                                {QStringLiteral("stats"), QStringLiteral("124 views • 12 saved")},
                                {QStringLiteral("price"), samplePrice(n)}});
    return rows;
}

void SellerAnalyticsScreenState::toggleHideRevenue()
{
    // Emits nothing itself; the view follows when the provider's change reaches onHidden().
    launch(container().read(hideRevenueProvider.notifier).toggle());
}

void SellerAnalyticsScreenState::refresh()
{
    // Both are dropped together, so metrics and sales are loaded anew as a pair. The subscriptions
    // stay in place and report the new values; the region and the hide switch are left alone.
    container().invalidate(myAnalyticsProvider);
    container().invalidate(sales::mySalesProvider);
}

} // namespace kavri::analytics
