/*
 * Drives the intelligence page, which stays closed until the administrator flag is loaded and
 * true. Opening subscribes to five providers, starts the separate request for the user counters
 * and fills the alert model; losing the flag closes the subscriptions and clears what was stored.
 * The alert subscription doubles as the marker for an open page, and a running number lets a late
 * counter reply notice that the page has since closed or reopened. Getters check their
 * subscription before reading, so a closed page shows placeholders without touching the providers.
 */
#include "features/admin/screens/intelligence_dashboard_screen_state.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/theme/app_theme.h"
#include "core/ui/app_context.h"
#include "data/models/record_format.h"
#include "features/admin/providers/admin_providers.h"
#include "features/admin/screens/alert_list_model.h"

#include <QVariantMap>

namespace kavri::admin {

namespace {
// Stands for a count that is not known, which keeps it apart from a real 0.
const QString kNoValue = QStringLiteral("—");

// The text form of a row's value; empty for a missing key or null.
QString textOf(const backend::Json &row, const char *key)
{
    if (!row.is_object())
        return QString();
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? QString() : backend::jsonText(*it);
}

// The user counters; none after any failure (the procedure refuses everyone but administrators).
QCoro::Task<std::optional<backend::Json>> fetchUserStats(const backend::BackendClient *client)
{
    try {
        backend::Json stats = co_await client->rpc(QStringLiteral("kavri_admin_user_stats"));
        // A reply of another kind is treated like a failure, so counterCells() only ever receives
        // an object from here.
        if (stats.is_object())
            co_return stats;
        qCInfo(lcFeatures) << "The user counters are not an object";
    } catch (...) {
        qCInfo(lcFeatures) << "The user counters failed:" << currentFailureText();
    }
    co_return std::nullopt;
}

// Resolving fails quietly: the alert simply stays in the list.
QCoro::Task<void> resolveQuietly(std::shared_ptr<IntelligenceActions> actions, QString alertId)
{
    // The shared pointer is taken by value, so the coroutine frame keeps the actions object alive
    // until the update and the invalidation after it are done.
    try {
        co_await actions->resolveAlert(alertId);
    } catch (...) {
        qCInfo(lcFeatures) << "Resolving an alert failed:" << currentFailureText();
    }
}

QVariantMap counterCell(const QString &value, const QString &label, bool success)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}, {QStringLiteral("success"), success}};
}
} // namespace

// The model exists from construction, so the list and its title can be read before the page
// starts; it is empty until the page opens.
IntelligenceDashboardScreenState::IntelligenceDashboardScreenState(QObject *parent)
    : ui::ScreenState(parent), m_alertModel(new AlertListModel(this))
{
}

IntelligenceDashboardScreenState::~IntelligenceDashboardScreenState() = default;

// The larger limit must be tested first, as a million also passes the test for a thousand. So 999
// stays "999", 1500 becomes "1.5K" and 2340000 becomes "2.3M".
QString IntelligenceDashboardScreenState::fmt(qint64 n)
{
    if (n >= 1000000)
        return data::formatFixed(double(n) / 1000000.0, 1) + QLatin1Char('M');
    if (n >= 1000)
        return data::formatFixed(double(n) / 1000.0, 1) + QLatin1Char('K');
    return QString::number(n);
}

// Four decimals keep small amounts visible: 0.0123 reads "$0.0123", where two would show "$0.01".
QString IntelligenceDashboardScreenState::costLabel(double cost)
{
    return QLatin1Char('$') + data::formatFixed(cost, 4);
}

// The three growth figures get a plus sign and the success flag; the totals get neither. A total
// of 120 with 3 today gives "120" and "+3".
QVariantList IntelligenceDashboardScreenState::counterCells(const backend::Json &stats)
{
    const QString plus = QStringLiteral("+");
    return {counterCell(textOf(stats, "total"), QStringLiteral("total users"), false),
            counterCell(plus + textOf(stats, "today"), QStringLiteral("today"), true),
            counterCell(plus + textOf(stats, "week"), QStringLiteral("7 days"), true),
            counterCell(plus + textOf(stats, "month"), QStringLiteral("30 days"), true),
            counterCell(textOf(stats, "sellers"), QStringLiteral("sellers"), false)};
}

void IntelligenceDashboardScreenState::started()
{
    m_admin = container().listen(isAdminProvider, this, &IntelligenceDashboardScreenState::onAdmin);
    // Handles the flag as it stands now; the subscription above covers later changes.
    onAdmin();
}

// Only a flag that is true opens the page; only then is anything else read.
void IntelligenceDashboardScreenState::onAdmin()
{
    state::ProviderContainer &container = this->container();
    // Acts only on a change between closed and open. A further notification with the same answer
    // enters neither branch and goes straight to the signals, so nothing is subscribed or
    // requested twice.
    if (admin() && !m_alerts.isActive()) {
        // Raised before loadCounters() starts, because that coroutine remembers the number it
        // finds on entry.
        ++m_showing;
        m_stats = container.listen(liveStatsProvider, this, &IntelligenceDashboardScreenState::statsChanged);
        m_usage = container.listen(aiUsageProvider, this, &IntelligenceDashboardScreenState::usageChanged);
        m_insight = container.listen(latestInsightProvider, this, &IntelligenceDashboardScreenState::insightChanged);
        m_report = container.listen(latestMarketReportProvider, this, &IntelligenceDashboardScreenState::reportChanged);
        m_alerts = container.listen(openAlertsProvider, this, &IntelligenceDashboardScreenState::onAlerts);
        launch(loadCounters());
        // Copies the alerts the provider may already hold into the model, without waiting for its
        // next change.
        onAlerts();
    } else if (!admin() && m_alerts.isActive()) {
        // Makes a counter request still under way outdated, so its reply cannot refill the cells
        // cleared below.
        ++m_showing;
        // All five are closed together: the getters test their own subscription, and the alert one
        // must be inactive for the page to open again.
        for (state::ProviderSubscription *s : {&m_stats, &m_usage, &m_insight, &m_report, &m_alerts})
            s->close();
        m_counters.clear();
        m_alertModel->setAlerts({});
        Q_EMIT countersChanged();
    }
    // Sent on every path, since the title and the figures depend on the flag as well as on their
    // own providers.
    Q_EMIT adminChanged();
    Q_EMIT statsChanged();
    Q_EMIT usageChanged();
    Q_EMIT insightChanged();
    Q_EMIT reportChanged();
    Q_EMIT alertsChanged();
}

void IntelligenceDashboardScreenState::onAlerts()
{
    // With no value yet, or after losing it, the model is given an empty list, which also brings
    // the count in the title to 0.
    m_alertModel->setAlerts(container().read(openAlertsProvider).valueOr({}));
    Q_EMIT alertsChanged();
}

QCoro::Task<void> IntelligenceDashboardScreenState::loadCounters()
{
    // Taken before the suspension to identify this opening. If the page opens as 1, closes as 2
    // and reopens as 3, the reply to the first request finds 3 and is dropped, leaving the cells
    // to the newer request.
    const int showing = m_showing;
    const std::optional<backend::Json> stats = co_await guard(fetchUserStats(container().read(backendClientProvider)));
    // A failed request leaves the cells as they are and sends no signal.
    if (!stats || showing != m_showing)
        co_return;
    m_counters = counterCells(*stats);
    Q_EMIT countersChanged();
}

// False while the flag loads, also when it is read again for another user: the previous user's
// answer does not open the page.
bool IntelligenceDashboardScreenState::admin() const
{
    if (!isAttached())
        return false;
    const auto flag = container().read(isAdminProvider);
    return !flag.isLoading() && flag.valueOr(false);
}

QString IntelligenceDashboardScreenState::title() const
{
    // The neutral title also shows while the flag is loading, not only after a refusal.
    return admin() ? QStringLiteral("CEO Intelligence") : QStringLiteral("Intelligence");
}

QString IntelligenceDashboardScreenState::productsText() const
{
    // Guards the read itself: while the page is closed the provider is not consulted, so asking
    // for this text cannot trigger a count.
    if (!m_stats.isActive())
        return kNoValue;
    // The dash is for a missing value only. A count that failed has already become 0 in
    // loadLiveStats() and is shown as "0".
    const auto stats = container().read(liveStatsProvider).valueOrNull();
    return stats ? QString::number(stats->products) : kNoValue;
}

QString IntelligenceDashboardScreenState::servicesText() const
{
    if (!m_stats.isActive())
        return kNoValue;
    const auto stats = container().read(liveStatsProvider).valueOrNull();
    return stats ? QString::number(stats->services) : kNoValue;
}

QString IntelligenceDashboardScreenState::usersText() const
{
    if (!m_stats.isActive())
        return kNoValue;
    const auto stats = container().read(liveStatsProvider).valueOrNull();
    return stats ? QString::number(stats->users) : kNoValue;
}

QColor IntelligenceDashboardScreenState::warningColor() const
{
    return QColor::fromRgba(theme::palette::warning);
}

QString IntelligenceDashboardScreenState::callsText() const
{
    // Unlike the marketplace counts, the usage texts show zeros rather than a dash while closed or
    // loading.
    const AiUsage usage = m_usage.isActive() ? container().read(aiUsageProvider).valueOr(AiUsage()) : AiUsage();
    return QString::number(usage.calls);
}

QString IntelligenceDashboardScreenState::tokensText() const
{
    const AiUsage usage = m_usage.isActive() ? container().read(aiUsageProvider).valueOr(AiUsage()) : AiUsage();
    return fmt(usage.tokens);
}

QString IntelligenceDashboardScreenState::costText() const
{
    const AiUsage usage = m_usage.isActive() ? container().read(aiUsageProvider).valueOr(AiUsage()) : AiUsage();
    return costLabel(usage.cost);
}

bool IntelligenceDashboardScreenState::hasInsight() const
{
    // Null stands for both no row and a failed read, so testing for an object covers loading,
    // failure and absence in one step.
    return m_insight.isActive() && container().read(latestInsightProvider).valueOr(backend::Json()).is_object();
}

QString IntelligenceDashboardScreenState::insightDate() const
{
    // hasInsight() goes first because value() needs a value to return; the check has just
    // confirmed that one is there.
    return hasInsight() ? textOf(container().read(latestInsightProvider).value(), "insight_date") : QString();
}

QString IntelligenceDashboardScreenState::insightSummary() const
{
    return hasInsight() ? textOf(container().read(latestInsightProvider).value(), "summary") : QString();
}

bool IntelligenceDashboardScreenState::hasReport() const
{
    return m_report.isActive() && container().read(latestMarketReportProvider).valueOr(backend::Json()).is_object();
}

QString IntelligenceDashboardScreenState::reportSummary() const
{
    // Follows the same order as the insight texts: confirm the row exists, then read it.
    return hasReport() ? textOf(container().read(latestMarketReportProvider).value(), "summary") : QString();
}

QString IntelligenceDashboardScreenState::alertsTitle() const
{
    // Counts the model's rows instead of the provider's, so the number matches the list on screen.
    return QStringLiteral("Open Alerts (%1)").arg(m_alertModel->rowCount());
}

ui::KeyedListModel *IntelligenceDashboardScreenState::alerts() const
{
    return m_alertModel;
}

void IntelligenceDashboardScreenState::resolve(const QString &alertId)
{
    // The list is not edited here. A successful update invalidates the alert provider, and the
    // reloaded rows arrive through onAlerts().
    launch(resolveQuietly(container().read(intelligenceActionsProvider), alertId));
}

void IntelligenceDashboardScreenState::refresh()
{
    // A closed page has nothing to reload, and this keeps a refresh from invalidating
    // administrator data for anyone else. The user counters are not among the providers below;
    // they load once per opening.
    if (!m_alerts.isActive())
        return;
    state::ProviderContainer &container = this->container();
    container.invalidate(liveStatsProvider);
    container.invalidate(aiUsageProvider);
    container.invalidate(latestInsightProvider);
    container.invalidate(latestMarketReportProvider);
    container.invalidate(openAlertsProvider);
}

} // namespace kavri::admin
