/*
 * Tests the SQLite plugin against real database files in a temporary directory. Opening a path
 * gives an integer handle, and the later execute, query and close calls name their database by it.
 * Helpers in Run wrap these calls and unpack the answers, while failures come back as a
 * ChannelError. A handle belongs to the plugin that gave it out, so a test that wants to see what
 * reached the file closes it and opens the same path from a second Run.
 */
#include "channel_names.h"
#include "plugin_registry.h"
#include "plugins/sqlite_plugin.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kavri::engine;
using kavri::host::SqlitePlugin;
using kavri::test::runTask;

namespace {
struct Run
{
    Run() { plugin.registerWith(registry.registrarForPlugin(QStringLiteral("SqlitePlugin"))); }
    QVariant call(const QString &method, const QVariantMap &args)
    {
        return runTask(registry.invoke(kavri::channels::Sqlite, method, args));
    }
    ChannelError failure(const QString &method, const QVariantMap &args)
    {
        return kavri::test::failureOf<ChannelError>(registry.invoke(kavri::channels::Sqlite, method, args));
    }
    // Gives 0 if the answer holds no handle, since toInt() on a missing entry is 0.
    int open(const QString &path) { return call(QStringLiteral("open"), {{"path", path}}).toMap().value("handle").toInt(); }
    QVariantMap execute(int handle, const QString &sql, const QVariantList &arguments = {})
    {
        return call(QStringLiteral("execute"), {{"handle", handle}, {"sql", sql}, {"arguments", arguments}}).toMap();
    }
    // The answer is a list with one map per row, keyed by column name; no match gives an empty
    // list.
    QVariantList query(int handle, const QString &sql, const QVariantList &arguments = {})
    {
        return call(QStringLiteral("query"), {{"handle", handle}, {"sql", sql}, {"arguments", arguments}}).toList();
    }
    PluginRegistry registry;
    SqlitePlugin plugin;
};

// The columns cover the integer, real, text and blob types. `id` is an INTEGER PRIMARY KEY, so
// SQLite numbers the rows itself, starting at 1 in an empty table.
const QString CreateTable = QStringLiteral(
    "CREATE TABLE cacheObject (id INTEGER PRIMARY KEY, url TEXT, relativePath TEXT, validTill INTEGER, "
    "length REAL, eTag BLOB)");
} // namespace

class TestSqlitePlugin : public QObject
{
    Q_OBJECT
private:
    // Shared by the tests, which keep apart by using different file names.
    QTemporaryDir m_dir;

private slots:
    void storesAndQueriesWithBoundArguments()
    {
        // Neither `nested` nor `nested/dir` exists yet, so open has to create the parent
        // directories.
        const QString path = m_dir.filePath(QStringLiteral("nested/dir/cache.db"));
        // Pasted into the statement, this text would close the quoted string and drop the table.
        // Bound as an argument it is plain data, and the later queries check exactly that.
        const QString hostile = QStringLiteral("https://x/a.png'); DROP TABLE cacheObject; --");
        {
            // The first Run ends with this block, so the rows read afterwards must come from the
            // file and not from a connection still open.
            Run run;
            const int db = run.open(path);
            run.execute(db, CreateTable);
            // 1700000000000 does not fit into 32 bits, so the binding has to keep the full qint64.
            // The empty QVariant becomes SQL NULL.
            const QVariantMap inserted = run.execute(
                db, QStringLiteral("INSERT INTO cacheObject (url, relativePath, validTill, length, eTag) VALUES (?, ?, ?, ?, ?)"),
                {hostile, QStringLiteral("a1.png"), qint64(1700000000000), 12.5, QVariant()});
            QCOMPARE(inserted.value("rowsAffected").toInt(), 1);
            QCOMPARE(inserted.value("lastInsertId").toLongLong(), 1);
            run.execute(db, QStringLiteral("INSERT INTO cacheObject (url, relativePath) VALUES (?, ?)"),
                        {QStringLiteral("https://x/b.png"), QStringLiteral("b1.png")});
            // Without a WHERE clause the update touches both rows, hence 2 affected.
            const QVariantMap updated = run.execute(db, QStringLiteral("UPDATE cacheObject SET validTill = ?"), {qint64(5)});
            QCOMPARE(updated.value("rowsAffected").toInt(), 2);
            run.call(QStringLiteral("close"), {{"handle", db}});
            QCOMPARE(run.plugin.openCount(), 0);
        }
        Run next;
        const int db = next.open(path);
        const QVariantList rows = next.query(db, QStringLiteral("SELECT * FROM cacheObject WHERE url = ?"), {hostile});
        QCOMPARE(rows.size(), 1);
        const QVariantMap row = rows[0].toMap();
        QCOMPARE(row.value("relativePath"), QVariant(QStringLiteral("a1.png")));
        // The value from the update, not the one first inserted.
        QCOMPARE(row.value("validTill").toLongLong(), 5);
        QCOMPARE(row.value("length").toDouble(), 12.5);
        // Both checks are needed: value() on a missing key is null as well, so isNull() alone
        // could not tell a NULL column from one left out of the row.
        QVERIFY(row.contains("eTag"));
        QVERIFY(row.value("eTag").isNull());
        // Two rows are still there, so the DROP TABLE inside the url was never run.
        QCOMPARE(next.query(db, QStringLiteral("SELECT id FROM cacheObject ORDER BY id")).size(), 2);
        QVERIFY(next.query(db, QStringLiteral("SELECT id FROM cacheObject WHERE id > ?"), {10}).isEmpty());
    }

    void twoDatabasesAtOnce()
    {
        Run run;
        const int a = run.open(m_dir.filePath(QStringLiteral("a.db")));
        const int b = run.open(m_dir.filePath(QStringLiteral("b.db")));
        QVERIFY(a != b);
        run.execute(a, CreateTable);
        // The table was created only through `a`. If both handles led to one database, this query
        // would succeed.
        QCOMPARE(run.failure(QStringLiteral("query"), {{"handle", b}, {"sql", "SELECT * FROM cacheObject"}}).code(),
                 QStringLiteral("sqlite-error"));
    }

    // Negative handles are placeholders that the test replaces, because a real handle is not known
    // while the rows are built. Wrong arguments give BadArguments; a file or a statement that
    // SQLite cannot use gives sqlite-error.
    void refusedCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("code");
        QTest::newRow("relative path") << "open" << QVariantMap{{"path", "cache.db"}} << ErrorCode::BadArguments;
        // /dev/null is not a directory, so nothing can be created beneath it. The path is
        // absolute, which is why this fails at opening and not as a bad argument.
        QTest::newRow("path under a file") << "open" << QVariantMap{{"path", "/dev/null/cache.db"}} << "sqlite-error";
        QTest::newRow("unknown handle") << "query" << QVariantMap{{"handle", 999}, {"sql", "SELECT 1"}}
                                        << ErrorCode::BadArguments;
        QTest::newRow("bad statement") << "execute" << QVariantMap{{"handle", -1}, {"sql", "SELEC nothing"}}
                                       << "sqlite-error";
        QTest::newRow("arguments not a list") << "execute"
                                              << QVariantMap{{"handle", -1}, {"sql", "SELECT ?"}, {"arguments", "x"}}
                                              << ErrorCode::BadArguments;
        QTest::newRow("closing twice") << "close" << QVariantMap{{"handle", -2}} << ErrorCode::BadArguments;
        QTest::newRow("unknown method") << "transaction" << QVariantMap{} << ErrorCode::NotImplemented;
    }
    void refusedCalls()
    {
        QFETCH(QString, method);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, code);
        Run run;
        // Handle -1 is an open database, -2 one already closed.
        const int db = run.open(m_dir.filePath(QStringLiteral("refused.db")));
        if (arguments.value("handle") == -1)
            arguments["handle"] = db;
        if (arguments.value("handle") == -2) {
            // This is the first close and must succeed; the call under test is then the second
            // one, on a handle the plugin no longer knows.
            run.call(QStringLiteral("close"), {{"handle", db}});
            arguments["handle"] = db;
        }
        QCOMPARE(run.failure(method, arguments).code(), code);
    }
};

QTEST_GUILESS_MAIN(TestSqlitePlugin)
#include "tst_sqlite_plugin.moc"
