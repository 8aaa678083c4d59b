#pragma once

#include "core/backend/json.h"
#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::admin {

class AlertListModel;

// The administrators' page: user counters, platform counts, the insight generator's usage and cost,
// the newest daily insight and market report, and the open alerts with their resolve button. Until
// the administrator flag is true the page shows "Admins only." and reads nothing else.
class IntelligenceDashboardScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool admin READ admin NOTIFY adminChanged)
    Q_PROPERTY(QString title READ title NOTIFY adminChanged)
    Q_PROPERTY(QString productsText READ productsText NOTIFY statsChanged)
    Q_PROPERTY(QString servicesText READ servicesText NOTIFY statsChanged)
    Q_PROPERTY(QString usersText READ usersText NOTIFY statsChanged)
    Q_PROPERTY(QColor warningColor READ warningColor CONSTANT)
    Q_PROPERTY(QString callsText READ callsText NOTIFY usageChanged)
    Q_PROPERTY(QString tokensText READ tokensText NOTIFY usageChanged)
    Q_PROPERTY(QString costText READ costText NOTIFY usageChanged)
    Q_PROPERTY(bool hasInsight READ hasInsight NOTIFY insightChanged)
    Q_PROPERTY(QString insightDate READ insightDate NOTIFY insightChanged)
    Q_PROPERTY(QString insightSummary READ insightSummary NOTIFY insightChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY reportChanged)
    Q_PROPERTY(QString reportSummary READ reportSummary NOTIFY reportChanged)
    Q_PROPERTY(QString alertsTitle READ alertsTitle NOTIFY alertsChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *alerts READ alerts CONSTANT)
    // The user counters once the procedure answered: five {value, label, success}; empty otherwise.
    Q_PROPERTY(QVariantList counters READ counters NOTIFY countersChanged)
public:
    explicit IntelligenceDashboardScreenState(QObject *parent = nullptr);
    ~IntelligenceDashboardScreenState() override;

    // Counts in short form: 999 -> "999", 1000 -> "1.0K", 999999 -> "1000.0K", 2500000 -> "2.5M" (the
    // quotient rounded to one place).
    static QString fmt(qint64 n);
    // "$" and the cost with four decimals.
    static QString costLabel(double cost);
    // The five counters of the procedure's answer, each value in its text form.
    static QVariantList counterCells(const backend::Json &stats);

    bool admin() const;
    QString title() const;
    QString productsText() const;
    QString servicesText() const;
    QString usersText() const;
    QColor warningColor() const;
    QString callsText() const;
    QString tokensText() const;
    QString costText() const;
    bool hasInsight() const;
    QString insightDate() const;
    QString insightSummary() const;
    bool hasReport() const;
    QString reportSummary() const;
    QString alertsTitle() const;
    ui::KeyedListModel *alerts() const;
    QVariantList counters() const { return m_counters; }

    // Marks the alert resolved; it leaves the list once the alerts are read again. A failure leaves it
    // there and is only logged.
    Q_INVOKABLE void resolve(const QString &alertId);
    // Pull to refresh: counts, usage, insight, report and alerts load again (not the flag, not the
    // user counters).
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void adminChanged();
    void statsChanged();
    void usageChanged();
    void insightChanged();
    void reportChanged();
    void alertsChanged();
    void countersChanged();

protected:
    void started() override;

private:
    void onAdmin();
    void onAlerts();
    QCoro::Task<void> loadCounters();
    QCoro::Task<void> runResolve(QString alertId);

    state::ProviderSubscription m_admin;
    state::ProviderSubscription m_stats;
    state::ProviderSubscription m_usage;
    state::ProviderSubscription m_insight;
    state::ProviderSubscription m_report;
    state::ProviderSubscription m_alerts;
    AlertListModel *m_alertModel = nullptr;
    QVariantList m_counters;
    // Counts the times the admin content was shown, so a late counter answer of an earlier showing
    // is dropped.
    int m_showing = 0;
};

} // namespace kavri::admin
