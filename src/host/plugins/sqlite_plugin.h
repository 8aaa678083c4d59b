#pragma once

#include "plugin_registry.h"

#include <QHash>
#include <QObject>
#include <QVariant>

namespace kavri::host {

// SQLite databases through QtSql, for the image cache's metadata. A database is opened from a file
// path and addressed by the handle that "open" returns; statements take positional ("?") arguments,
// which are always bound, never spliced into the text.
class SqlitePlugin : public QObject
{
    Q_OBJECT
public:
    explicit SqlitePlugin(QObject *parent = nullptr);
    ~SqlitePlugin() override;

    void registerWith(const kavri::engine::PluginRegistrar &registrar);
    QVariant handle(const QString &method, const QVariant &arguments);

    int openCount() const { return int(m_connections.size()); }

private:
    QVariant open(const QString &path);
    QVariant execute(int handle, const QString &sql, const QVariantList &arguments, bool returnsRows);
    void close(int handle);
    QString connectionFor(const QVariantMap &args) const;

    QHash<int, QString> m_connections;
    int m_nextHandle = 1;
};

} // namespace kavri::host
