#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace kavri::platform {

struct SqliteChange
{
    qint64 rowsAffected = 0;
    std::optional<qint64> lastInsertId;
};

// One SQLite database file (the image cache's metadata). Statements take positional "?" arguments,
// which are bound by the platform, never spliced into the text. Failures are ChannelError.
class SqliteDatabase
{
public:
    static QCoro::Task<std::shared_ptr<SqliteDatabase>> open(QString path,
                                                             kavri::engine::PluginRegistry *registry = nullptr);

    // A statement that changes data or the schema.
    QCoro::Task<SqliteChange> execute(QString sql, QVariantList arguments = {}) const;
    // A statement that yields rows: one map of column name to value per row (null as a null QVariant).
    QCoro::Task<QList<QVariantMap>> query(QString sql, QVariantList arguments = {}) const;
    QCoro::Task<void> close() const;

    int handle() const { return m_handle; }

private:
    SqliteDatabase(kavri::engine::Channel channel, int handle);

    kavri::engine::Channel m_channel;
    int m_handle;
};

} // namespace kavri::platform
