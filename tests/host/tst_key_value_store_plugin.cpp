/*
 * Checks that the key-value store keeps values and their types from one run of the program to the
 * next, refuses malformed calls, and keeps its folder and file private to the user. Each Run joins
 * a registry to a plugin on a given file, and call sends one method through the shared preferences
 * channel. A second Run on the same path plays a restart, so what it reads has to come from the
 * file. No two test functions share a file, because leftovers would change what `getAll` returns.
 */
#include "channel_names.h"
#include "plugin_registry.h"
#include "plugins/key_value_store_plugin.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace kavri::engine;
using kavri::host::KeyValueStorePlugin;
using kavri::test::runTask;

namespace {
// One registry with the store on `path`, as one run of the program sees it.
struct Run
{
    explicit Run(const QString &path) : plugin(path)
    {
        plugin.registerWith(registry.registrarForPlugin(QStringLiteral("KeyValueStorePlugin")));
    }
    // Waits for the call to finish and returns the plugin's answer; a refused or failed call comes
    // out as a ChannelError exception.
    QVariant call(const QString &method, const QVariantMap &args = {})
    {
        return runTask(registry.invoke(kavri::channels::SharedPreferences, method, args));
    }
    // Declared before the plugin, so it is built first and destroyed last; the constructor body
    // registers once both exist.
    PluginRegistry registry;
    KeyValueStorePlugin plugin;
};

QVariantMap entry(const QString &key, const QVariant &value)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
}
} // namespace

class TestKeyValueStorePlugin : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    // Each value is written in one run and read back, with its type, in the next.
    void valuesKeepTheirTypeAcrossRuns_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << "setString" << QVariant(QStringLiteral("dark"));
        QTest::newRow("empty text") << "setString" << QVariant(QString());
        // A store that guessed the type from the written text would bring this back as a bool, and
        // the next row as a double. The type has to be kept along with the text.
        QTest::newRow("text that looks like a bool") << "setString" << QVariant(QStringLiteral("true"));
        QTest::newRow("text that looks like a number") << "setString" << QVariant(QStringLiteral("0.5"));
        QTest::newRow("text with commas and quotes") << "setString" << QVariant(QStringLiteral("a, b, \"c\""));
        QTest::newRow("JSON text") << "setString"
                                   << QVariant(QStringLiteral(R"([{"id":"u1","email":"a@b.c"}])"));
        QTest::newRow("text with newline and unicode") << "setString" << QVariant(QStringLiteral("Kampala\nالعربية 中文"));
        // QSettings itself marks some stored values with `@Variant(`, so user text that begins
        // this way must come back as plain text and not be decoded.
        QTest::newRow("text like a stored variant") << "setString" << QVariant(QStringLiteral("@Variant(abc)"));
        QTest::newRow("true") << "setBool" << QVariant(true);
        QTest::newRow("false") << "setBool" << QVariant(false);
        // This may well be written as `5`, but it must still come back as a double and not as an
        // int or text.
        QTest::newRow("whole double") << "setDouble" << QVariant(5.0);
        QTest::newRow("fractional double") << "setDouble" << QVariant(0.1);
        QTest::newRow("latitude") << "setDouble" << QVariant(0.347596);
        // With six significant digits this would come back as -122.084, so the store has to write
        // doubles at full precision.
        QTest::newRow("negative longitude") << "setDouble" << QVariant(-122.08395287867832);
        QTest::newRow("huge double") << "setDouble" << QVariant(1.7976931348623157e308);
        // The smallest positive double, a subnormal: a reader that takes underflow for a failure
        // would lose it.
        QTest::newRow("tiny double") << "setDouble" << QVariant(4.9e-324);
        QTest::newRow("infinity") << "setDouble" << QVariant(std::numeric_limits<double>::infinity());
    }
    void valuesKeepTheirTypeAcrossRuns()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, value);
        // The row's tag names the file, so "whole double" and "latitude" are stored apart and no
        // row finds another's value.
        const QString file = path(QTest::currentDataTag());
        {
            // The inner block destroys this Run before the second one opens the file, as when the
            // program has ended in between.
            Run first(file);
            QCOMPARE(first.call(method, entry(QStringLiteral("k"), value)), QVariant(true));
        }
        Run second(file);
        const QVariantMap all = second.call(QStringLiteral("getAll")).toMap();
        // The key must come back alone and unchanged, without any bookkeeping entries of the store
        // beside it.
        QCOMPARE(all.keys(), QStringList{QStringLiteral("k")});
        const QVariant read = all.value(QStringLiteral("k"));
        // Checked apart from the value, because QVariant compares numbers of different types by
        // value: an int 5 would equal the double 5.0.
        QCOMPARE(read.metaType(), value.metaType());
        QCOMPARE(read, value);
    }

    void intArgumentIsStoredAsDouble()
    {
        Run run(path("int"));
        // The 3 travels as an int inside the QVariant. It is accepted for a double, unlike text,
        // and must read back as 3.0 with the type double.
        run.call(QStringLiteral("setDouble"), entry(QStringLiteral("loc_lat"), 3));
        const QVariant read = run.call(QStringLiteral("getAll")).toMap().value(QStringLiteral("loc_lat"));
        QCOMPARE(read.typeId(), int(QMetaType::Double));
        QCOMPARE(read.toDouble(), 3.0);
    }

    void overwriteRemoveAndTheAppKeys()
    {
        const QString file = path("keys");
        {
            Run run(file);
            run.call(QStringLiteral("setBool"), entry(QStringLiteral("hide_revenue"), true));
            // The same key changes from bool to text: the later call must replace the type
            // together with the value.
            run.call(QStringLiteral("setString"), entry(QStringLiteral("hide_revenue"), QStringLiteral("now text")));
            run.call(QStringLiteral("setString"), entry(QStringLiteral("kavri:accounts"), QStringLiteral("[]")));
            run.call(QStringLiteral("setDouble"), entry(QStringLiteral("loc_lng"), 32.58));
            run.call(QStringLiteral("remove"), QVariantMap{{QStringLiteral("key"), QStringLiteral("loc_lng")}});
            // Removing a key that is not stored is fine.
            run.call(QStringLiteral("remove"), QVariantMap{{QStringLiteral("key"), QStringLiteral("never")}});
        }
        Run next(file);
        // Comparing the whole map also proves that `loc_lng` is gone and that removing `never`
        // left nothing behind.
        const QVariantMap expected{{QStringLiteral("hide_revenue"), QStringLiteral("now text")},
                                   {QStringLiteral("kavri:accounts"), QStringLiteral("[]")}};
        QCOMPARE(next.call(QStringLiteral("getAll")).toMap(), expected);
    }

    void emptyStoreReadsEmpty()
    {
        Run run(path("empty"));
        const QVariant all = run.call(QStringLiteral("getAll"));
        // toMap turns a null QVariant into an empty map as well, so the type is checked first to
        // tell an empty store from no answer.
        QCOMPARE(all.typeId(), int(QMetaType::QVariantMap));
        QVERIFY(all.toMap().isEmpty());
    }

    void refusedCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("code");
        // QVariant could convert "true" to a bool, and "1.5" in the next row to a double. Both
        // must be refused by type instead.
        QTest::newRow("bool given as text") << "setBool" << QVariant(entry("k", "true")) << ErrorCode::BadArguments;
        QTest::newRow("double given as text") << "setDouble" << QVariant(entry("k", "1.5")) << ErrorCode::BadArguments;
        QTest::newRow("text given as number") << "setString" << QVariant(entry("k", 1.5)) << ErrorCode::BadArguments;
        QTest::newRow("no key") << "setString" << QVariant(QVariantMap{{"value", "x"}}) << ErrorCode::BadArguments;
        QTest::newRow("empty key") << "remove" << QVariant(QVariantMap{{"key", ""}}) << ErrorCode::BadArguments;
        QTest::newRow("arguments not a map") << "remove" << QVariant(QStringLiteral("k")) << ErrorCode::BadArguments;
        // The entry is well formed, so only the unknown method name can cause the refusal, and
        // with a different code.
        QTest::newRow("unknown method") << "setInt" << QVariant(entry("k", 1)) << ErrorCode::NotImplemented;
    }
    void refusedCalls()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(QString, code);
        Run run(path("refused"));
        try {
            runTask(run.registry.invoke(kavri::channels::SharedPreferences, method, arguments));
            QFAIL("the call succeeded");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), code);
        }
        // A refused call must leave no trace. The rows share one file, so a value stored by one of
        // them would also show up in those that follow.
        QVERIFY(run.call(QStringLiteral("getAll")).toMap().isEmpty());
    }

    // Others on the machine must not read the remembered accounts and place.
    void folderAndFileAreTheUsersAlone_data()
    {
        QTest::addColumn<bool>("existedOpen");
        QTest::newRow("new") << false;
        QTest::newRow("left readable by an earlier run") << true;
    }
    void folderAndFileAreTheUsersAlone()
    {
        QFETCH(bool, existedOpen);
        const QString folder = path(existedOpen ? "old/Kavri" : "new/Kavri");
        const QString file = folder + QStringLiteral("/preferences.ini");
        // This is mode 0644. The folder below gets the execute bits as well, making 0755, since a
        // folder cannot be entered without them.
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (existedOpen) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, open | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The `s:` marks the value as text and is not part of it: the last check expects plain
            // `dark`.
            old.write("[General]\ntheme_mode=s:dark\n");
            old.close();
            QVERIFY(QFile::setPermissions(file, open));
        }
        const auto folderOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const auto fileOnly = QFile::ReadOwner | QFile::WriteOwner;
        const auto mask = [](QFile::Permissions p) {
            // Qt reports the owner's bits and the current user's rights side by side: mode 0600
            // gives ReadOwner and WriteOwner, plus ReadUser and WriteUser. The expected sets name
            // only owner bits, so the user bits are dropped.
            return p & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser); // the process's view
        };
        // Opening the store must already create or tighten both folder and file. The next two
        // checks run before any write, and a missing file would report no rights and fail.
        Run run(file);
        QCOMPARE(mask(QFileInfo(folder).permissions()), folderOnly);
        QCOMPARE(mask(QFileInfo(file).permissions()), fileOnly);
        run.call(QStringLiteral("setString"), entry(QStringLiteral("kavri:accounts"), QStringLiteral("[]")));
        // Checked again because a write may replace the file rather than edit it, and the
        // replacement must not fall back to wider default rights.
        QCOMPARE(mask(QFileInfo(file).permissions()), fileOnly);
        // Tightening the rights must not cost the user the values an earlier run had saved.
        if (existedOpen)
            QCOMPARE(run.call(QStringLiteral("getAll")).toMap().value(QStringLiteral("theme_mode")),
                     QVariant(QStringLiteral("dark")));
    }

    void unwritableFileFailsTheWrite()
    {
        // A directory in place of the file cannot be written, even by a privileged user.
        const QString file = path("blocked.ini");
        QVERIFY(QDir().mkpath(file));
        // Built outside the `try`: opening the store on a blocked path has to succeed, and only
        // the write may throw.
        Run run(file);
        try {
            run.call(QStringLiteral("setString"), entry(QStringLiteral("theme_mode"), QStringLiteral("dark")));
            QFAIL("the write succeeded");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), QStringLiteral("write-failed"));
        }
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStorePlugin)
#include "tst_key_value_store_plugin.moc"
