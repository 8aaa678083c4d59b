/*
 * Drives a database that lives on the platform side and is known here by an integer handle. open()
 * obtains the handle, and every later call sends it back along with the statement or the close
 * request. Answers are checked and converted by handleFrom(), changeFrom() and rowsFrom(). Closing
 * is up to the caller: the object sends no close request when it is destroyed. The coroutines own
 * their channel and arguments, so a statement under way does not need the SqliteDatabase object.
 */
#include "core/platform/sqlite_database.h"

#include "core/platform/answer_checks.h"
#include "channel_names.h"

namespace kavri::platform {

using kavri::engine::Channel;

namespace {

QVariantMap statementArguments(int handle, const QString &sql, const QVariantList &arguments)
{
    return {{QStringLiteral("handle"), handle}, {QStringLiteral("sql"), sql}, {QStringLiteral("arguments"), arguments}};
}

QVariantMap handleArguments(int handle)
{
    return {{QStringLiteral("handle"), handle}};
}

QVariantMap pathArguments(const QString &path)
{
    return {{QStringLiteral("path"), path}};
}

bool isInteger(const QVariant &value)
{
    // An integer may arrive in either width. Other types are turned down even where QVariant could
    // convert them, so the text "5" or a true does not pass as a number.
    return value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong;
}

int handleFrom(const QVariant &answer)
{
    const QVariant handle = detail::answerMap(kavri::channels::Sqlite, answer).value(QStringLiteral("handle"));
    if (!isInteger(handle))
        detail::failBadAnswer(kavri::channels::Sqlite, QStringLiteral("no database handle"));
    return handle.toInt();
}

SqliteChange changeFrom(const QVariant &answer)
{
    const QVariantMap map = detail::answerMap(kavri::channels::Sqlite, answer);
    SqliteChange change;
    // A missing count converts to 0, so it reads the same as a statement that changed nothing.
    change.rowsAffected = map.value(QStringLiteral("rowsAffected")).toLongLong();
    const QVariant lastId = map.value(QStringLiteral("lastInsertId"));
    // Without an integer id the optional stays empty, which keeps "no id" apart from an id of 0.
    if (isInteger(lastId))
        change.lastInsertId = lastId.toLongLong();
    return change;
}

QList<QVariantMap> rowsFrom(const QVariant &answer)
{
    // A query without matches must answer with an empty list; a null answer is not a list and is
    // rejected. Testing first matters because toList() would turn it into an empty result.
    if (answer.typeId() != QMetaType::QVariantList)
        detail::failBadAnswer(kavri::channels::Sqlite, QStringLiteral("expected a list of rows"));
    QList<QVariantMap> rows;
    const QVariantList list = answer.toList();
    // Rows keep the order of the answer, so an ORDER BY in the statement holds for the caller.
    for (const QVariant &row : list)
        rows.append(detail::answerMap(kavri::channels::Sqlite, row));
    return rows;
}

QCoro::Task<SqliteChange> executeStatement(Channel channel, QVariantMap arguments)
{
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("execute"), arguments);
    co_return changeFrom(answer);
}

QCoro::Task<QList<QVariantMap>> queryRows(Channel channel, QVariantMap arguments)
{
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("query"), arguments);
    co_return rowsFrom(answer);
}

QCoro::Task<void> closeDatabase(Channel channel, QVariantMap arguments)
{
    co_await channel.invoke(QString::fromLatin1("close"), arguments);
}

} // namespace

SqliteDatabase::SqliteDatabase(Channel channel, int handle)
    : m_channel(std::move(channel))
    , m_handle(handle)
{
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> SqliteDatabase::open(QString path, kavri::engine::PluginRegistry *registry)
{
    const Channel channel(kavri::channels::Sqlite, registry);
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("open"), pathArguments(path));
    // The private constructor rules out make_shared. The object is made from a handle that has
    // been checked, so there is no unopened state to test for.
    co_return std::shared_ptr<SqliteDatabase>(new SqliteDatabase(channel, handleFrom(answer)));
}

QCoro::Task<SqliteChange> SqliteDatabase::execute(QString sql, QVariantList arguments) const
{
    // SQL and arguments travel as separate entries of the map, which leaves the binding to the
    // platform.
    return executeStatement(m_channel, statementArguments(m_handle, sql, arguments));
}

QCoro::Task<QList<QVariantMap>> SqliteDatabase::query(QString sql, QVariantList arguments) const
{
    return queryRows(m_channel, statementArguments(m_handle, sql, arguments));
}

QCoro::Task<void> SqliteDatabase::close() const
{
    return closeDatabase(m_channel, handleArguments(m_handle));
}

} // namespace kavri::platform
