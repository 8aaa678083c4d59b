#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"
#include "features/ads/models/ad_model.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::ads {

// One campaign as its card shows it at one moment: every text decided here.
class AdCard
{
    Q_GADGET
    Q_PROPERTY(QString adId MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    // Empty: no picture.
    Q_PROPERTY(QString imageUrl MEMBER imageUrl CONSTANT)
    Q_PROPERTY(QString daysLeft MEMBER daysLeft CONSTANT)
    Q_PROPERTY(QString statusText MEMBER statusText CONSTANT)
    Q_PROPERTY(QColor statusColor MEMBER statusColor CONSTANT)
    Q_PROPERTY(QString impressions MEMBER impressions CONSTANT)
    Q_PROPERTY(QString clicks MEMBER clicks CONSTANT)
    Q_PROPERTY(QString clickRate MEMBER clickRate CONSTANT)
    Q_PROPERTY(QString spend MEMBER spend CONSTANT)
    // The first button pauses (true) or resumes the campaign.
    Q_PROPERTY(bool pausable MEMBER pausable CONSTANT)
public:
    static AdCard of(const AdModel &ad, const QDateTime &now);

    QString id;
    QString title;
    QString imageUrl;
    QString daysLeft;
    QString statusText;
    QColor statusColor;
    QString impressions;
    QString clicks;
    QString clickRate;
    QString spend;
    bool pausable = false;
};

// The filter keys of the chip row: "all", "active", "paused", "completed".
QList<AdModel> filterAds(const QList<AdModel> &ads, const QString &key, const QDateTime &now);

// The totals row over a list of campaigns.
struct AdTotals
{
    QString impressions;
    QString clicks;
    QString spend;
    QString averageClickRate;
};
AdTotals adTotals(const QList<AdModel> &ads);

// The stored status's colour on the card's pill; an unknown status takes the accent.
QColor statusColor(const QString &status);

// The title of the empty view for a filter key.
QString emptyTitle(const QString &key);

// The cards of the shown campaigns, kept in place across reloads and filter changes.
class AdCardListModel : public ui::KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit AdCardListModel(QObject *parent = nullptr);
    void setCards(const QList<AdCard> &cards);
};

// The seller's campaigns under a filter, their totals and one card each with pause or resume and
// delete. A card's action changes only the backend; pulling the list (also the empty and error
// views) loads it again.
class AdsDashboardScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    // "loading" (first load), "error", "empty" or "list".
    Q_PROPERTY(QString phase READ phase NOTIFY contentChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY contentChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitleText NOTIFY contentChanged)
    Q_PROPERTY(QString totalImpressions READ totalImpressions NOTIFY contentChanged)
    Q_PROPERTY(QString totalClicks READ totalClicks NOTIFY contentChanged)
    Q_PROPERTY(QString totalSpend READ totalSpend NOTIFY contentChanged)
    Q_PROPERTY(QString averageClickRate READ averageClickRate NOTIFY contentChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *cards READ cards CONSTANT)
public:
    explicit AdsDashboardScreenState(QObject *parent = nullptr);
    // Without a view (tests): starts at once over this context.
    explicit AdsDashboardScreenState(ui::AppContext &context, QObject *parent = nullptr);
    ~AdsDashboardScreenState() override;

    QString filter() const { return m_filter; }
    void setFilter(const QString &key);
    QString phase() const { return m_phase; }
    QString errorText() const { return m_errorText; }
    QString emptyTitleText() const { return emptyTitle(m_filter); }
    QString totalImpressions() const { return m_totals.impressions; }
    QString totalClicks() const { return m_totals.clicks; }
    QString totalSpend() const { return m_totals.spend; }
    QString averageClickRate() const { return m_totals.averageClickRate; }
    ui::KeyedListModel *cards() const { return m_cards; }

    // Pull-to-refresh: loads the campaigns again; what shows stays until they arrive.
    Q_INVOKABLE void refresh();
    // The card's first button: pauses an active campaign, resumes any other.
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void openCreate();

Q_SIGNALS:
    void filterChanged();
    void contentChanged();

protected:
    void started() override;

private:
    void show();
    QDateTime now() const;

    state::ProviderSubscription m_ads;
    AdCardListModel *m_cards;
    QString m_filter = QStringLiteral("all");
    QString m_phase = QStringLiteral("loading");
    QString m_errorText;
    AdTotals m_totals;
};

} // namespace kavri::ads

Q_DECLARE_METATYPE(kavri::ads::AdCard)
