/*
 * Tests reading, writing and removing secrets over a platform channel, with a time limit on each
 * call. Most tests use the in-memory platform and inspect its secrets and recorded calls. The time
 * limit test replaces the channel's handler with a gate that holds every call until the test
 * answers it, which makes silence, late answers and timely answers reproducible. Errors from the
 * platform and the store's own timeout are different exception types, and both arrive when the
 * task is awaited.
 */
#include "channel_names.h"
#include "core/platform/secure_store.h"
#include "support/async.h"
#include "support/in_memory_platform.h"

#include "../state/gate.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace kavri::engine;
using kavri::platform::SecureStore;
using kavri::test::InMemoryPlatform;
using kavri::test::runTask;

class TestSecureStore : public QObject
{
    Q_OBJECT
private slots:
    void readWriteRemove()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        const SecureStore store(&registry);
        QCOMPARE(runTask(store.read("sb-localhost-auth-token")), std::nullopt);
        runTask(store.write("sb-localhost-auth-token", "{\"access_token\":\"a\"}"));
        runTask(store.write("user-1", ""));
        QCOMPARE(platform.secrets().value("sb-localhost-auth-token"), QStringLiteral("{\"access_token\":\"a\"}"));
        QCOMPARE(runTask(store.read("sb-localhost-auth-token")), std::optional<QString>("{\"access_token\":\"a\"}"));
        QCOMPARE(runTask(store.read("user-1")), std::optional<QString>("")); // empty is not missing
        runTask(store.remove("user-1"));
        // Removing a key that is already gone completes without an error.
        runTask(store.remove("user-1"));
        QVERIFY(!platform.secrets().contains("user-1"));

        const auto calls = platform.callsOn(kavri::channels::SecureStorage);
        // Index 0 is the read made before anything was stored, so the first write is at 1.
        QCOMPARE(calls[1].method, QStringLiteral("write"));
        QCOMPARE(calls[1].arguments.toMap(),
                 (QVariantMap{{"key", "sb-localhost-auth-token"}, {"value", "{\"access_token\":\"a\"}"}}));
        QCOMPARE(calls.last().method, QStringLiteral("delete"));
        QCOMPARE(calls.last().arguments.toMap(), (QVariantMap{{"key", "user-1"}}));
    }

    void failuresPassUnchanged()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        // Code and message must arrive exactly as the platform gave them, with no wrapping in the
        // store's own error type.
        platform.failCalls(kavri::channels::SecureStorage, "read", "keychain-error", "The keychain is locked");
        const SecureStore store(&registry);
        try {
            runTask(store.read("k"));
            QFAIL("the read succeeded");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), QStringLiteral("keychain-error"));
            QCOMPARE(error.message(), QStringLiteral("The keychain is locked"));
        }
    }

    // A keychain that does not answer (a locked one whose prompt nobody answers): every call fails
    // once the time limit has passed, and a late answer changes nothing. One that answers in time
    // is waited for. The program's limit is 20 s.
    void aCallWithoutAnswerFailsAtTheTimeLimit()
    {
        QCOMPARE(SecureStore().timeLimit(), std::chrono::milliseconds(20000));
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        kavri::test::Gate<QVariant> keychain;
        // Takes the place of the handler that the in-memory platform registered. Calls wait in the
        // gate and are numbered from 0 in order of arrival; open answers the one with the given
        // number.
        registry.setMethodHandler(kavri::channels::SecureStorage,
                                  [&keychain](QString, QVariant) { return keychain.wait(); });
        // A short limit keeps the test fast: three unanswered calls take about 180 ms instead of a
        // minute.
        const SecureStore store(&registry, std::chrono::milliseconds(60));

        QElapsedTimer clock;
        clock.start();
        // Turns the outcome into text so that a call that completes shows up in the comparison as
        // (answered). Exceptions of other types pass through.
        const auto timesOut = [&](QCoro::Task<void> call) {
            try {
                runTask(std::move(call));
            } catch (const kavri::platform::SecureStoreTimeout &timeout) {
                return QString::fromUtf8(timeout.what());
            }
            return QStringLiteral("(answered)");
        };
        QCOMPARE(timesOut(store.write("k", "v")), QStringLiteral("The system keychain did not answer"));
        QCOMPARE(timesOut(store.remove("k")), QStringLiteral("The system keychain did not answer"));
        QVERIFY_THROWS_EXCEPTION(kavri::platform::SecureStoreTimeout, runTask(store.read("k")));
        // The calls run one after another and each must wait out its own 60 ms, so an early
        // failure would bring the total under 180 ms.
        QVERIFY(clock.elapsed() >= 3 * 60);
        // All three calls reached the platform; the limit applies to waiting for the answer and
        // does not stop the request.
        QCOMPARE(keychain.count(), 3);
        // The answers come late: dropped.
        keychain.open(0, QVariant());
        keychain.open(2, QStringLiteral("late"));
        // Lets whatever the late answers have queued run now, while the test is still here to
        // notice a crash.
        QCoreApplication::processEvents();

        // An answer within the limit is the call's outcome.
        QCoro::Task<std::optional<QString>> read = store.read("k");
        // The three timed-out calls used numbers 0 to 2, so this read is number 3. Its answer
        // comes after 20 ms of the 60 allowed, and the timer must be set before runTask starts
        // waiting.
        QTimer::singleShot(20, [&keychain] { keychain.open(3, QStringLiteral("v")); });
        QCOMPARE(runTask(std::move(read)), std::optional<QString>("v"));
    }

    void storeCanGoBeforeItsCallCompletes()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        // The temporary store is destroyed at the end of this statement, before the task is
        // awaited. The task must therefore own all it needs, including the key and the value, and
        // not refer back to the store.
        QCoro::Task<void> write = SecureStore(&registry).write("k", "v");
        runTask(std::move(write));
        QCOMPARE(platform.secrets().value("k"), QStringLiteral("v"));
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
