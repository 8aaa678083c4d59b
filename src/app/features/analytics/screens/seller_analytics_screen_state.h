#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri::analytics {

// The seller's own figures: revenue and items sold, four counters from the metrics row, and two cards
// of fixed sample content. The revenue can be masked by the stored hide-revenue setting.
class SellerAnalyticsScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // The metrics' first load: the shimmer shows.
    Q_PROPERTY(bool loading READ loading NOTIFY metricsChanged)
    // "Error: " and the reason when the metrics failed; empty otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY metricsChanged)
    Q_PROPERTY(QString listingsText READ listingsText NOTIFY metricsChanged)
    Q_PROPERTY(QString reviewsText READ reviewsText NOTIFY metricsChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY metricsChanged)
    Q_PROPERTY(QString followersText READ followersText NOTIFY metricsChanged)
    Q_PROPERTY(bool revenueHidden READ revenueHidden NOTIFY revenueHiddenChanged)
    Q_PROPERTY(QString toggleIcon READ toggleIcon NOTIFY revenueHiddenChanged)
    Q_PROPERTY(QString toggleTooltip READ toggleTooltip NOTIFY revenueHiddenChanged)
    Q_PROPERTY(QString revenueText READ revenueText NOTIFY performanceChanged)
    Q_PROPERTY(QString revenueIcon READ revenueIcon NOTIFY revenueHiddenChanged)
    Q_PROPERTY(QString itemsSoldText READ itemsSoldText NOTIFY performanceChanged)
    // The fixed sample rows: {name, stats, price}.
    Q_PROPERTY(QVariantList topProducts READ topProducts CONSTANT)
public:
    explicit SellerAnalyticsScreenState(QObject *parent = nullptr);
    ~SellerAnalyticsScreenState() override;

    // What the revenue card reads: the mask while hidden, else the currency code, a blank and the
    // amount rounded to a whole number without grouping ("EUR 1500"). The amount is only labelled.
    static QString revenueLabel(bool hidden, const QString &currency, double revenue);
    // One decimal when above 0 ("4.3"), else "—".
    static QString ratingLabel(double rating);
    // Sample row n (1 to 3): "$" and 50 times n with one decimal ("$100.0").
    static QString samplePrice(int n);

    bool loading() const;
    QString errorText() const;
    QString listingsText() const;
    QString reviewsText() const;
    QString ratingText() const;
    QString followersText() const;
    bool revenueHidden() const;
    QString toggleIcon() const;
    QString toggleTooltip() const;
    QString revenueText() const;
    QString revenueIcon() const;
    QString itemsSoldText() const;
    QVariantList topProducts() const;

    // Flips the hide-revenue setting and stores it.
    Q_INVOKABLE void toggleHideRevenue();
    // Pull to refresh: both figures load again.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void metricsChanged();
    void revenueHiddenChanged();
    void performanceChanged();

protected:
    void started() override;

private:
    void onMetrics();
    void onHidden();

    state::ProviderSubscription m_metrics;
    state::ProviderSubscription m_hidden;
    state::ProviderSubscription m_sales;
    state::ProviderSubscription m_region;
};

} // namespace kavri::analytics
