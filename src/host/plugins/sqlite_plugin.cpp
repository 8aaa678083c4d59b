/*
 * Runs SQL on SQLite files for callers that know a database only by a number. open() creates a
 * QtSql connection under a unique name and files that name in m_connections under a new handle;
 * execute() and close() find the connection again through it. Statements run to their end before
 * the call is answered, so a slow one holds up the calling thread. No QSqlDatabase is kept as a
 * member, because Qt wants every copy gone before a connection is removed.
 */
#include "sqlite_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace kavri::host {

using kavri::engine::ChannelError;

namespace {
[[noreturn]] void failSql(const QString &what, const QSqlError &error)
{
    throw ChannelError(QStringLiteral("sqlite-error"), QStringLiteral("%1: %2").arg(what, error.text()));
}
} // namespace

SqlitePlugin::SqlitePlugin(QObject *parent) : QObject(parent) {}

SqlitePlugin::~SqlitePlugin()
{
    // close() takes entries out of the hash, so the loop walks a copy of the keys.
    const QList<int> handles = m_connections.keys();
    for (int handle : handles)
        close(handle);
}

void SqlitePlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    plugin::setSyncHandler(registrar, kavri::channels::Sqlite,
                           [this](const QString &method, const QVariant &arguments) { return handle(method, arguments); });
}

QVariant SqlitePlugin::handle(const QString &method, const QVariant &arguments)
{
    const QVariantMap args = plugin::argumentMap(arguments);
    if (method == QLatin1String("open"))
        return open(plugin::requireString(args, QStringLiteral("path")));
    // Both methods take the same path and differ only in their answer: "query" returns the rows,
    // "execute" the change count and last id.
    if (method == QLatin1String("execute") || method == QLatin1String("query")) {
        const int handle = int(plugin::requireInteger(args, QStringLiteral("handle")));
        return execute(handle, plugin::requireString(args, QStringLiteral("sql")),
                       plugin::optionalList(args, QStringLiteral("arguments")), method == QLatin1String("query"));
    }
    if (method == QLatin1String("close")) {
        const int handle = int(plugin::requireInteger(args, QStringLiteral("handle")));
        // close() does not check its handle, so an unknown or already closed one has to be refused
        // here.
        if (!m_connections.contains(handle))
            plugin::failBadArguments(QStringLiteral("no open database with handle %1").arg(handle));
        close(handle);
        return {};
    }
    plugin::failUnknownMethod(kavri::channels::Sqlite, method);
}

QVariant SqlitePlugin::open(const QString &path)
{
    if (path.isEmpty() || QFileInfo(path).isRelative())
        plugin::failBadArguments(QStringLiteral("the database path must be absolute"));
    // SQLite creates a missing file but not its directory. If the directory cannot be made, the
    // open below fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString connection = QStringLiteral("kavri-sqlite-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            const QSqlError error = db.lastError();
            // The error is copied out and the local object emptied first, since removeDatabase()
            // must not run while a QSqlDatabase still refers to the connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            failSql(QStringLiteral("Could not open %1").arg(path), error);
        }
    }
    // Handles count up and are not reused: open, close and open again gives 1, then 2, so a stale
    // 1 cannot reach the second database.
    const int handle = m_nextHandle++;
    m_connections.insert(handle, connection);
    QVariantMap answer;
    answer.insert(QStringLiteral("handle"), handle);
    return answer;
}

QVariant SqlitePlugin::execute(int handle, const QString &sql, const QVariantList &arguments, bool returnsRows)
{
    const auto it = m_connections.constFind(handle);
    if (it == m_connections.constEnd())
        plugin::failBadArguments(QStringLiteral("no open database with handle %1").arg(handle));
    QSqlDatabase db = QSqlDatabase::database(it.value(), false);
    QSqlQuery query(db);
    // The rows are read once from first to last, so Qt need not keep earlier ones for going back.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        failSql(QStringLiteral("Could not prepare the statement"), query.lastError());
    // Values are bound by position: the list [7, "x"] gives 7 to the first "?" and "x" to the
    // second.
    for (const QVariant &argument : arguments)
        query.addBindValue(argument.isValid() ? argument : QVariant());
    if (!query.exec())
        failSql(QStringLiteral("Could not run the statement"), query.lastError());

    if (returnsRows) {
        QVariantList rows;
        while (query.next()) {
            const QSqlRecord record = query.record();
            QVariantMap row;
            for (int column = 0; column < record.count(); ++column) {
                const QVariant value = record.value(column);
                // Rows are keyed by column name, so when a join yields two columns called "id"
                // only the later one remains; aliases keep both. A NULL of any column type becomes
                // the same invalid QVariant.
                row.insert(record.fieldName(column), value.isNull() ? QVariant() : value);
            }
            rows.append(row);
        }
        return rows;
    }
    QVariantMap answer;
    answer.insert(QStringLiteral("rowsAffected"), query.numRowsAffected());
    const QVariant lastId = query.lastInsertId();
    answer.insert(QStringLiteral("lastInsertId"), lastId.isValid() ? QVariant(lastId.toLongLong()) : QVariant());
    return answer;
}

void SqlitePlugin::close(int handle)
{
    const QString connection = m_connections.take(handle);
    {
        // The inner block ends the life of this object before the connection is removed below.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

void registerSqlitePlugin(const kavri::engine::PluginRegistrar &registrar)
{
    // When the registry deletes the plugin, its destructor closes the databases that are still
    // open.
    auto *plugin = new SqlitePlugin(&registrar.registry());
    plugin->registerWith(registrar);
}

} // namespace kavri::host
