#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri::admin {

// The platform's figures and its ten best-earning sellers. The page checks no administrator flag:
// it shows what the backend lets the user read (zeros and no sellers for everyone else).
class AdminDashboardScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // The figures' first load: the shimmer shows.
    Q_PROPERTY(bool loading READ loading NOTIFY metricsChanged)
    // "Error: " and the reason when the figures failed; empty otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY metricsChanged)
    // The key metrics: {label, value, subLabel, icon, color}.
    Q_PROPERTY(QVariantList metricCards READ metricCards NOTIFY metricsChanged)
    // The growth cards: {label, value, color}.
    Q_PROPERTY(QVariantList growthCards READ growthCards NOTIFY metricsChanged)
    // The platform overview: {label, value}.
    Q_PROPERTY(QVariantList statBlocks READ statBlocks NOTIFY metricsChanged)
    // Highest revenue first; null until the page has started.
    Q_PROPERTY(kavri::ui::KeyedListModel *sellers READ sellers NOTIFY sellersChanged)
public:
    explicit AdminDashboardScreenState(QObject *parent = nullptr);
    ~AdminDashboardScreenState() override;

    // "$" and the amount rounded to a whole number, no grouping: 12.6 -> "$13".
    Q_INVOKABLE static QString money(double amount);
    // Exactly one decimal, also for 0: "0.0".
    Q_INVOKABLE static QString oneDecimal(double value);
    // The first character of a name, upper-cased; empty for an empty name.
    Q_INVOKABLE static QString initial(const QString &name);

    bool loading() const;
    QString errorText() const;
    QVariantList metricCards() const;
    QVariantList growthCards() const;
    QVariantList statBlocks() const;
    ui::KeyedListModel *sellers() const { return m_sellers; }

    // Pull to refresh: the figures and the sellers load again.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void metricsChanged();
    void sellersChanged();

protected:
    void started() override;

private:
    state::ProviderSubscription m_metrics;
    ui::KeyedListModel *m_sellers = nullptr;
};

} // namespace kavri::admin
