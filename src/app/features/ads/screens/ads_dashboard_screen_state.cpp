/*
 * Prepares the ads dashboard: it filters the user's campaigns, formats them as cards, adds up the
 * totals and picks the phase the page shows. started() subscribes to myAdsProvider, and each
 * notification runs show(), which reads the provider anew and rebuilds the content. setFilter()
 * runs show() on the list already loaded, whereas refresh() invalidates the provider and lets the
 * subscription bring the result. Pausing, resuming and deleting run as separate tasks that do not
 * touch the cards.
 */
#include "features/ads/screens/ads_dashboard_screen_state.h"

#include "core/logging.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/ui/app_context.h"
#include "core/ui/clock.h"
#include "data/models/record_format.h"
#include "features/ads/providers/ads_providers.h"

namespace kavri::ads {

namespace {

const QString kAll = QStringLiteral("all");
const QString kActive = QStringLiteral("active");
const QString kPaused = QStringLiteral("paused");
const QString kCompleted = QStringLiteral("completed");

QString percentText(double value)
{
    // The value is already in per cent, as clickRate() returns it: 2.5 becomes "2.5%", not
    // "250.0%".
    return data::formatFixed(value, 1) + QLatin1Char('%');
}

QString dollarText(double value)
{
    return QLatin1Char('$') + data::formatFixed(value, 2);
}

// Runs one card action; a failure changes nothing on screen and is only logged.
QCoro::Task<void> runAction(std::shared_ptr<AdActions> actions, QString id, QString action)
{
    // The parameters are taken by value, so the coroutine itself keeps the AdActions object and
    // the texts alive while the request is pending.
    try {
        if (action == QLatin1String("pause"))
            co_await actions->pauseAd(id);
        else if (action == QLatin1String("resume"))
            co_await actions->resumeAd(id);
        else
            co_await actions->deleteAd(id);
    } catch (const std::exception &error) {
        // The log line is the end of the failure: the task completes normally, so its launcher
        // cannot tell success from failure.
        qCWarning(lcFeatures, "ad campaign %s failed: %s", qUtf8Printable(action), error.what());
    }
}

} // namespace

QColor statusColor(const QString &status)
{
    // Goes by the stored status alone, not the clock: an "active" campaign with 5 hours left keeps
    // the success colour although isActive() is false. An unknown status gets the accent colour.
    if (status == kActive)
        return QColor::fromRgba(theme::palette::success);
    if (status == kPaused)
        return QColor::fromRgba(theme::palette::warning);
    if (status == kCompleted)
        return QColor::fromRgba(theme::palette::muted);
    return QColor::fromRgba(theme::palette::accent);
}

QString emptyTitle(const QString &key)
{
    if (key == kAll)
        return QStringLiteral("No ads yet");
    // The filter key goes into the text as it is, so "paused" gives "No paused ads".
    return QStringLiteral("No ") + key + QStringLiteral(" ads");
}

AdCard AdCard::of(const AdModel &ad, const QDateTime &now)
{
    AdCard card;
    card.id = ad.id();
    card.title = ad.title();
    card.imageUrl = ad.imageUrl().value_or(QString());
    card.daysLeft = QString::number(ad.daysRemaining(now)) + QStringLiteral(" days left");
    card.statusText = ad.status().toUpper();
    card.statusColor = ads::statusColor(ad.status());
    card.impressions = QString::number(ad.impressions());
    card.clicks = QString::number(ad.clicks());
    card.clickRate = percentText(ad.clickRate());
    card.spend = dollarText(ad.spend());
    // The same test that toggle() uses to choose between pausing and resuming, here against the
    // time the card was made.
    card.pausable = ad.isActive(now);
    return card;
}

QList<AdModel> filterAds(const QList<AdModel> &ads, const QString &key, const QDateTime &now)
{
    QList<AdModel> kept;
    for (const AdModel &ad : ads) {
        // With 5 hours left, an "active" campaign is kept under "completed" but not under
        // "active", and a "paused" one under both "paused" and "completed". A key other than these
        // three keeps every campaign.
        const bool keep = key == kActive      ? ad.isActive(now)
                          : key == kPaused    ? ad.isPaused()
                          : key == kCompleted ? ad.isCompleted(now)
                                              : true;
        if (keep)
            kept.append(ad);
    }
    return kept;
}

AdTotals adTotals(const QList<AdModel> &ads)
{
    qint64 impressions = 0;
    qint64 clicks = 0;
    double spend = 0;
    double rates = 0;
    for (const AdModel &ad : ads) {
        impressions += ad.impressions();
        clicks += ad.clicks();
        spend += ad.spend();
        rates += ad.clickRate();
    }
    // The mean of the campaigns' own rates, each weighing the same: 10 clicks on 100 impressions
    // and 0 on 900 give (10 + 0) / 2 = 5.0%, not 10 / 1000 = 1.0%. The empty test avoids dividing
    // by zero.
    const double average = ads.isEmpty() ? 0 : rates / double(ads.size());
    return AdTotals{QString::number(impressions), QString::number(clicks), dollarText(spend), percentText(average)};
}

AdCardListModel::AdCardListModel(QObject *parent) : ui::KeyedListModel(AdCard::staticMetaObject, parent) {}

void AdCardListModel::setCards(const QList<AdCard> &cards)
{
    QList<Row> rows;
    rows.reserve(cards.size());
    for (const AdCard &card : cards)
        rows.append(Row{card.id, QVariant::fromValue(card)});
    applyRows(std::move(rows));
}

AdsDashboardScreenState::AdsDashboardScreenState(QObject *parent)
    : ui::ScreenState(parent), m_cards(new AdCardListModel(this))
{
    // Gives the totals their zero texts, such as "$0.00", before the first list arrives.
    m_totals = adTotals({});
}

AdsDashboardScreenState::AdsDashboardScreenState(ui::AppContext &context, QObject *parent)
    : AdsDashboardScreenState(parent)
{
    // Comes last, when the delegated constructor has already made the card model and the totals.
    attach(context);
}

AdsDashboardScreenState::~AdsDashboardScreenState() = default;

void AdsDashboardScreenState::started()
{
    m_ads = container().listen(myAdsProvider, [this] { show(); }, true);
}

QDateTime AdsDashboardScreenState::now() const
{
    return container().read(ui::clockProvider).now();
}

void AdsDashboardScreenState::setFilter(const QString &key)
{
    // Choosing the current filter again emits nothing and rebuilds nothing.
    if (key == m_filter)
        return;
    m_filter = key;
    emit filterChanged();
    // show() needs the container, so a filter chosen before attaching is just stored and takes
    // effect at the first show().
    if (isAttached())
        show();
}

void AdsDashboardScreenState::show()
{
    const state::AsyncValue<QList<AdModel>> value = container().read(myAdsProvider);
    // A pull keeps the outcome on screen until the new one arrives; a first load or another user's
    // list shows the placeholders.
    const bool keepShown = value.isRefreshing();
    if (value.isLoading() && !keepShown) {
        m_phase = QStringLiteral("loading");
    } else if (value.hasError()) {
        // The cards and totals are left as they were; the phase alone tells the page to show the
        // error.
        m_phase = QStringLiteral("error");
        m_errorText = QStringLiteral("Error: ") + value.errorMessage();
    } else {
        // One moment serves the filter and all cards, so a campaign cannot pass a day boundary
        // between being kept and being labelled.
        const QDateTime at = now();
        const QList<AdModel> shown = filterAds(value.valueOr({}), m_filter, at);
        QList<AdCard> cards;
        cards.reserve(shown.size());
        for (const AdModel &ad : shown)
            cards.append(AdCard::of(ad, at));
        m_cards->setCards(cards);
        // Totals cover the filtered campaigns, not the whole list, and so change with the filter.
        m_totals = adTotals(shown);
        m_phase = shown.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }
    // Emitted once, after phase, cards and totals are all set, so a reader of the signal finds
    // them in agreement.
    emit contentChanged();
}

void AdsDashboardScreenState::refresh()
{
    container().invalidate(myAdsProvider);
}

void AdsDashboardScreenState::toggle(const QString &id)
{
    // Searches the whole loaded list, not the filtered one. An unknown id, or a list that has not
    // loaded, leads to no request.
    const QList<AdModel> ads = container().read(myAdsProvider).valueOr({});
    const QDateTime at = now();
    for (const AdModel &ad : ads) {
        if (ad.id() == id) {
            const QString action = ad.isActive(at) ? QStringLiteral("pause") : QStringLiteral("resume");
            launch(runAction(container().read(adActionsProvider), id, action));
            return;
        }
    }
}

void AdsDashboardScreenState::remove(const QString &id)
{
    launch(runAction(container().read(adActionsProvider), id, QStringLiteral("delete")));
}

void AdsDashboardScreenState::openCreate()
{
    router().push(QStringLiteral("/create/ad"));
}

} // namespace kavri::ads
