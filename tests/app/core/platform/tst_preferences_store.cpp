/*
 * Checks a preferences store that loads everything when it opens, answers reads from memory, and
 * sends each change on to the platform. Every test opens the store through a registry; all but the
 * last attach an InMemoryPlatform, whose preferences() map plays the part of the disk. A change
 * updates the memory copy first and the platform afterwards, so the tests look at both sides
 * separately. Opening a second store over the same platform stands for the next run of the
 * program.
 */
#include "channel_names.h"
#include "core/platform/preferences_store.h"
#include "support/async.h"
#include "support/in_memory_platform.h"

#include <QTest>

using namespace kavri::engine;
using kavri::platform::PreferencesStore;
using kavri::test::InMemoryPlatform;
using kavri::test::runTask;

class TestPreferencesStore : public QObject
{
    Q_OBJECT
private slots:
    void openReadsEveryEntryOnceWithItsType()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        // Must be filled before open, since the store takes its copy there.
        platform.preferences() = {{"theme_mode", "dark"}, {"notif_push", false}, {"loc_lat", 0.347596}};
        auto store = runTask(PreferencesStore::open(&registry));
        // The single call is the load of all entries, whatever their number.
        QCOMPARE(platform.callsOn(kavri::channels::SharedPreferences).size(), 1);

        QCOMPARE(store->getString("theme_mode"), std::optional<QString>("dark"));
        // A stored false must come back as a value, not as missing.
        QCOMPARE(store->getBool("notif_push"), std::optional<bool>(false));
        QCOMPARE(store->getDouble("loc_lat"), std::optional<double>(0.347596));
        QVERIFY(store->containsKey("loc_lat"));
        QVERIFY(!store->containsKey("loc_lng"));
        // Keys are listed alphabetically, not in the order they were given above.
        QCOMPARE(store->keys(), (QStringList{"loc_lat", "notif_push", "theme_mode"}));
        // A key of another type reads as missing.
        QCOMPARE(store->getBool("theme_mode"), std::nullopt);
        QCOMPARE(store->getString("notif_push"), std::nullopt);
        QCOMPARE(store->getDouble("theme_mode"), std::nullopt);
        QCOMPARE(store->getString("missing"), std::nullopt);

        // Reads answer from memory: a change behind the store's back is not seen.
        platform.preferences().insert("theme_mode", "light");
        QCOMPARE(store->getString("theme_mode"), std::optional<QString>("dark"));
        // Still the one call from open, so none of the reads above, including those of missing
        // keys, went to the platform.
        QCOMPARE(platform.callsOn(kavri::channels::SharedPreferences).size(), 1);
    }

    void changesShowAtOnceAndReachTheNextRun()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        platform.preferences() = {{"loc_city", "Kampala"}};
        auto store = runTask(PreferencesStore::open(&registry));

        // The task is kept and not yet awaited, so that the next line can look at the store while
        // the write is still unfinished.
        auto write = store->setBool("hide_revenue", true);
        QCOMPARE(store->getBool("hide_revenue"), std::optional<bool>(true)); // before the write completes
        runTask(std::move(write));
        runTask(store->setString("pref_currency", "UGX"));
        runTask(store->setDouble("loc_lng", 32.0));
        runTask(store->remove("loc_city"));
        QVERIFY(!store->containsKey("loc_city"));

        const QList<InMemoryPlatform::Call> calls = platform.callsOn(kavri::channels::SharedPreferences);
        // One load plus four changes. Index 0 is the load from open, so the changes sit at 1 to 4
        // in the order they were made.
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls[1].method, QStringLiteral("setBool"));
        QCOMPARE(calls[1].arguments.toMap(), (QVariantMap{{"key", "hide_revenue"}, {"value", true}}));
        QCOMPARE(calls[4].method, QStringLiteral("remove"));
        // A removal carries only the key, with no value entry.
        QCOMPARE(calls[4].arguments.toMap(), (QVariantMap{{"key", "loc_city"}}));

        auto next = runTask(PreferencesStore::open(&registry));
        // The new store knows only what reached the platform, so these keys show that three writes
        // and the removal were all carried through.
        QCOMPARE(next->keys(), (QStringList{"hide_revenue", "loc_lng", "pref_currency"}));
        QCOMPARE(next->getDouble("loc_lng"), std::optional<double>(32.0)); // a whole double stays a double
        QCOMPARE(next->getString("pref_currency"), std::optional<QString>("UGX"));
    }

    void failedWriteReachesTheCallerAndKeepsTheNewValue()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        auto store = runTask(PreferencesStore::open(&registry));
        // Set after open and limited to setString, so loading still works and just the write
        // fails.
        platform.failCalls(kavri::channels::SharedPreferences, "setString", "write-failed", "disk full");
        try {
            runTask(store->setString("theme_mode", "dark"));
            QFAIL("the write succeeded");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), QStringLiteral("write-failed"));
            QCOMPARE(error.message(), QStringLiteral("disk full"));
        }
        // The two sides now differ: memory holds the new value while the platform has nothing, so
        // the value lasts only as long as this store.
        QCOMPARE(store->getString("theme_mode"), std::optional<QString>("dark"));
        QVERIFY(platform.preferences().isEmpty());
    }

    void openFailsWhenTheStoreCannotBeRead()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        platform.failCalls(kavri::channels::SharedPreferences, "getAll", "error", "unreadable");
        // A failed load must not pass for an empty store, or the settings would silently look like
        // defaults.
        QVERIFY_THROWS_EXCEPTION(ChannelError, runTask(PreferencesStore::open(&registry)));
    }

    void openWithoutPluginFails()
    {
        // No InMemoryPlatform is attached, so nothing handles the channel and the call ends as not
        // implemented.
        PluginRegistry registry;
        try {
            runTask(PreferencesStore::open(&registry));
            QFAIL("opened without a plugin");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), ErrorCode::NotImplemented);
        }
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
