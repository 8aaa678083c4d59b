#pragma once

#include "core/backend/json.h"
#include "core/ui/provider_list_model.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

namespace kavri::admin {

// What one alert row of the intelligence page shows.
class AlertTile
{
    Q_GADGET
    Q_PROPERTY(QString alertId MEMBER alertId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString body MEMBER body CONSTANT)
    Q_PROPERTY(QColor barColor MEMBER barColor CONSTANT)
public:
    // The alert's own row: its id, its title ("Alert" when it has none), its body ("" when none) and
    // the colour of its severity.
    static AlertTile fromRow(const backend::Json &row);
    // "critical", "high", "medium"; anything else, or none, is muted.
    static QColor severityColor(const backend::Json &severity);

    QString alertId;
    QString title;
    QString body;
    QColor barColor;

    bool operator==(const AlertTile &) const = default;
};

// The open alerts by id, so a resolved one leaves without the others being built again.
class AlertListModel : public ui::KeyedListModel
{
public:
    explicit AlertListModel(QObject *parent = nullptr);
    void setAlerts(const QList<backend::Json> &rows);
};

} // namespace kavri::admin

Q_DECLARE_METATYPE(kavri::admin::AlertTile)
