/*
 * Converts raw alert rows into display tiles and hands them to a keyed list model. Each update
 * passes the complete list, and the base class applies it by alert id.
 */
#include "features/admin/screens/alert_list_model.h"

#include "core/theme/app_theme.h"

namespace kavri::admin {

namespace {
constexpr QRgb kCritical = 0xFFDC2626;

// The text form of a value; none for a missing key or null.
QString textOf(const backend::Json &row, const char *key, const QString &none)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return none;
    return backend::jsonText(*it);
}
} // namespace

// The match is exact and case-sensitive, so "High" is muted. A null or a number equals none of the
// strings and ends there too.
QColor AlertTile::severityColor(const backend::Json &severity)
{
    if (severity == "critical")
        return QColor::fromRgba(kCritical);
    if (severity == "high")
        return QColor::fromRgba(theme::palette::error);
    if (severity == "medium")
        return QColor::fromRgba(theme::palette::warning);
    return QColor::fromRgba(theme::palette::muted);
}

AlertTile AlertTile::fromRow(const backend::Json &row)
{
    AlertTile tile;
    tile.alertId = textOf(row, "id", QString());
    tile.title = textOf(row, "title", QStringLiteral("Alert"));
    tile.body = textOf(row, "body", QString());
    const auto severity = row.find("severity");
    // A missing severity is replaced by a null value, since the end iterator must not be
    // dereferenced.
    tile.barColor = severityColor(severity == row.end() ? backend::Json() : *severity);
    return tile;
}

AlertListModel::AlertListModel(QObject *parent)
    : ui::KeyedListModel(AlertTile::staticMetaObject, parent)
{
}

void AlertListModel::setAlerts(const QList<backend::Json> &rows)
{
    QList<Row> next;
    next.reserve(rows.size());
    for (const backend::Json &row : rows) {
        AlertTile tile = AlertTile::fromRow(row);
        // The id is copied out before the tile is moved into the variant, because the moved-from
        // tile can no longer supply the key.
        QString key = tile.alertId;
        next.append(Row{std::move(key), QVariant::fromValue(std::move(tile))});
    }
    applyRows(std::move(next));
}

} // namespace kavri::admin
