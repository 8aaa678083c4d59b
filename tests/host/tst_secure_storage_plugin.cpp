/*
 * Tests the secure storage plugin, first over a scripted keychain and then over the system one
 * made unreachable. Calls go by method name through a registry to the plugin, which asks the
 * Keychain it was given; the keychain's status decides whether the caller gets a value, an empty
 * answer or an error. The tests tell two kinds of trouble apart: an unreachable keychain makes the
 * plugin keep secrets in memory, while a refusal is passed on as an error. The environment is
 * redirected before the first test runs, and the test over the system keychain depends on that.
 */
#include "channel_names.h"
#include "plugin_registry.h"
#include "plugins/secure_storage_plugin.h"
#include "support/async.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kavri::engine;
using kavri::host::Keychain;
using kavri::host::KeychainAnswer;
using kavri::host::SecureStoragePlugin;
using kavri::test::runTask;

namespace {

// A keychain whose every answer the test decides; it counts what it is asked.
class ScriptedKeychain : public Keychain
{
public:
    // The status and error text are fixed for the object's whole life, so a test cannot make a
    // keychain fail halfway through.
    explicit ScriptedKeychain(KeychainAnswer::Status mode, QString error = {}) : m_mode(mode), m_error(std::move(error)) {}

    // Public so that a test can check what really reached the keychain, apart from what the plugin
    // reports.
    QHash<QString, QString> stored;
    int calls = 0;

    QCoro::Task<KeychainAnswer> read(QString key) override
    {
        // Counted before the outcome is known, so failed calls count as well.
        ++calls;
        KeychainAnswer answer = failure();
        if (answer.status == KeychainAnswer::Status::Done) {
            // Asking contains() first keeps a stored empty text apart from a missing key, since
            // value() gives an empty QString for both.
            if (stored.contains(key))
                answer.value = stored.value(key);
            else
                answer.status = KeychainAnswer::Status::NotFound;
        }
        co_return answer;
    }
    QCoro::Task<KeychainAnswer> write(QString key, QString value) override
    {
        ++calls;
        const KeychainAnswer answer = failure();
        // In any other mode the value is dropped, as a keychain that refused it would do.
        if (answer.status == KeychainAnswer::Status::Done)
            stored.insert(key, value);
        co_return answer;
    }
    QCoro::Task<KeychainAnswer> remove(QString key) override
    {
        ++calls;
        KeychainAnswer answer = failure();
        // The status is tested first, so an entry is taken out only in Done mode. Removing a key
        // that is not there answers NotFound, which the plugin has to treat as success.
        if (answer.status == KeychainAnswer::Status::Done && stored.remove(key) == 0)
            answer.status = KeychainAnswer::Status::NotFound;
        co_return answer;
    }

private:
    // The starting answer for each operation, successful ones included: in Done mode it carries
    // Done, and the caller then refines it.
    KeychainAnswer failure() const
    {
        KeychainAnswer answer;
        answer.status = m_mode;
        answer.error = m_error;
        return answer;
    }
    KeychainAnswer::Status m_mode;
    QString m_error;
};

// Takes ownership of the keychain and hands it to the plugin. A test that wants to look inside the
// keychain must keep a raw pointer from before the move.
struct Run
{
    explicit Run(std::unique_ptr<Keychain> keychain) : plugin(std::move(keychain))
    {
        plugin.registerWith(registry.registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    }
    QVariant call(const QString &method, const QVariantMap &args)
    {
        return runTask(registry.invoke(kavri::channels::SecureStorage, method, args));
    }
    QVariant read(const QString &key) { return call(QStringLiteral("read"), {{QStringLiteral("key"), key}}); }
    void write(const QString &key, const QString &value)
    {
        call(QStringLiteral("write"), {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    }
    void remove(const QString &key) { call(QStringLiteral("delete"), {{QStringLiteral("key"), key}}); }

    PluginRegistry registry;
    SecureStoragePlugin plugin;
};

const QString SessionKey = QStringLiteral("sb-127-auth-token");
// A distinctive text, so finding its bytes in a file can only mean that this secret was written
// there.
const QString Secret = QStringLiteral("refresh-token-5f1c0a9e7d-do-not-store");

} // namespace

class TestSecureStoragePlugin : public QObject
{
    Q_OBJECT
private:
    // Shared by the whole test class and removed with it. The disk test walks this directory, so
    // it also sees files left by tests that ran earlier.
    QTemporaryDir m_home;

private slots:
    // Qt Test runs this before the other test functions, so the variables are in place before any
    // keychain is created.
    void initTestCase()
    {
        // Every place a program could write to lies in a fresh directory, and the session bus
        // cannot be reached, so no real keychain on the machine running the tests is touched.
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        qputenv("XDG_CACHE_HOME", m_home.filePath("cache").toUtf8());
        qputenv("XDG_STATE_HOME", m_home.filePath("state").toUtf8());
        // The socket path lies in the fresh directory and nothing creates it, so a connection
        // attempt fails instead of finding the user's session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + m_home.filePath("no-bus")).toUtf8());
        qunsetenv("DISPLAY");
    }

    void keychainHoldsTheSecretsWhenReachable()
    {
        auto keychain = std::make_unique<ScriptedKeychain>(KeychainAnswer::Status::Done);
        // Taken before the move, after which `keychain` is null. It is usable for as long as the
        // plugin keeps the keychain alive.
        ScriptedKeychain *seen = keychain.get();
        Run run(std::move(keychain));
        // A missing key gives an invalid QVariant, not an error, although the keychain answers
        // NotFound.
        QCOMPARE(run.read(SessionKey), QVariant());
        run.write(SessionKey, Secret);
        QCOMPARE(seen->stored.value(SessionKey), Secret);
        QCOMPARE(run.read(SessionKey), QVariant(Secret));
        run.remove(SessionKey);
        run.remove(SessionKey); // deleting what is gone is fine
        QVERIFY(seen->stored.isEmpty());
        QCOMPARE(run.read(SessionKey), QVariant());
        QVERIFY(run.plugin.usesKeychain());
    }

    void unreachableKeychainKeepsSecretsInMemoryForTheRun()
    {
        auto keychain = std::make_unique<ScriptedKeychain>(KeychainAnswer::Status::Unreachable, "no secret service");
        ScriptedKeychain *seen = keychain.get();
        Run run(std::move(keychain));
        run.write(SessionKey, Secret);
        run.write(QStringLiteral("user-2"), QStringLiteral("other"));
        QCOMPARE(run.read(SessionKey), QVariant(Secret));
        run.remove(QStringLiteral("user-2"));
        QCOMPARE(run.read(QStringLiteral("user-2")), QVariant());
        QVERIFY(!run.plugin.usesKeychain());
        // Five operations ran: two writes, two reads and one delete. Only the first write reached
        // the keychain, so the plugin remembers the Unreachable answer and does not retry.
        QCOMPARE(seen->calls, 1); // asked once, then never again this run
    }

    void keychainRefusalIsAnError()
    {
        auto keychain = std::make_unique<ScriptedKeychain>(KeychainAnswer::Status::Failed, "Access denied");
        Run run(std::move(keychain));
        // The three methods must turn a Failed status into the same error code and pass on the
        // keychain's own text. The same arguments go to each, so read and delete also receive a
        // value they have no use for.
        for (const QString &method : {QStringLiteral("write"), QStringLiteral("read"), QStringLiteral("delete")}) {
            try {
                run.call(method, {{QStringLiteral("key"), SessionKey}, {QStringLiteral("value"), Secret}});
                QFAIL(qPrintable(method + QStringLiteral(" succeeded")));
            } catch (const ChannelError &error) {
                QCOMPARE(error.code(), QStringLiteral("keychain-error"));
                QCOMPARE(error.message(), QStringLiteral("Access denied"));
            }
        }
        QVERIFY(run.plugin.usesKeychain()); // refused is not unreachable: nothing goes to memory
    }

    // The real QtKeychain on a machine without a reachable secret service.
    void withoutSecretServiceNothingReachesTheDisk()
    {
        {
            // The inner block ends the first run and destroys its plugin, and with it the secrets
            // held in memory, before the second run starts.
            Run run(kavri::host::makeSystemKeychain());
            run.write(SessionKey, Secret);
            QCOMPARE(run.read(SessionKey), QVariant(Secret));
            QVERIFY(!run.plugin.usesKeychain());
        }
        Run nextRun(kavri::host::makeSystemKeychain());
        // An empty answer shows that the secret neither survived in the process nor was reloaded
        // from somewhere.
        QCOMPARE(nextRun.read(SessionKey), QVariant());

        // Hidden is needed because files whose names start with a dot are otherwise left out of
        // the listing.
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(Secret.toUtf8()), qPrintable(file.fileName()));
        }
    }

    // An empty key is refused in the same way as an absent one. The last row has a valid key, so
    // its error can only be about the method name.
    void refusedCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("code");
        QTest::newRow("no key") << "read" << QVariantMap{} << ErrorCode::BadArguments;
        QTest::newRow("empty key") << "read" << QVariantMap{{"key", ""}} << ErrorCode::BadArguments;
        QTest::newRow("write without value") << "write" << QVariantMap{{"key", "k"}} << ErrorCode::BadArguments;
        QTest::newRow("unknown method") << "readAll" << QVariantMap{{"key", "k"}} << ErrorCode::NotImplemented;
    }
    void refusedCalls()
    {
        QFETCH(QString, method);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, code);
        // This keychain accepts everything, so the error has to come from the plugin's or the
        // registry's checks and not from storage.
        Run run(std::make_unique<ScriptedKeychain>(KeychainAnswer::Status::Done));
        try {
            run.call(method, arguments);
            // Reached only when the call throws nothing; without it a wrongly accepted call would
            // pass unnoticed.
            QFAIL("the call succeeded");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), code);
        }
    }
};

QTEST_GUILESS_MAIN(TestSecureStoragePlugin)
#include "tst_secure_storage_plugin.moc"
