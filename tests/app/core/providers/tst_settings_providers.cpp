// The stored settings: what each notifier reads from a store, what its changes write, and how a
// failed write shows; the application's version text.

#include "channel_names.h"
#include "core/providers/settings_providers.h"
#include "support/async.h"
#include "support/in_memory_platform.h"

#include <QTest>

#include <functional>

using namespace kavri;
using kavri::engine::ChannelError;
using kavri::engine::PluginRegistry;
using kavri::platform::PreferencesStore;
using kavri::state::ProviderContainer;
using kavri::test::InMemoryPlatform;
using kavri::test::failureOf;
using kavri::test::runTask;

namespace {

// A store opened over in-memory preferences holding `stored`, and a container bound to it.
struct Settings
{
    // The preferences are filled before reopen, because the store copies them when it opens.
    explicit Settings(QVariantMap stored = {})
    {
        platform.preferences() = std::move(stored);
        reopen();
    }

    // A new run of the program over the same preferences.
    void reopen()
    {
        // The old container goes first, so no notifier from the previous run is left when the
        // store is replaced. The new container starts with no notifier state and has to read every
        // setting again.
        container.reset();
        store = runTask(PreferencesStore::open(&registry));
        container = std::make_unique<ProviderContainer>(
            std::vector<state::Override>{sharedPreferencesProvider.overrideWithValue(store)});
    }

    // The writes the store sent to the platform, in order.
    QList<InMemoryPlatform::Call> writes() const
    {
        // Calls pile up in the platform over the whole test, and reopen does not clear them.
        // Counts taken after a reopen include the writes of earlier runs.
        QList<InMemoryPlatform::Call> out;
        for (const InMemoryPlatform::Call &call : platform.callsOn(kavri::channels::SharedPreferences)) {
            // Each open adds one getAll, which is a read. Leaving it out makes index 0 the first
            // change.
            if (call.method != QLatin1String("getAll"))
                out.append(call);
        }
        return out;
    }

    // The order of these members matters: the platform is built on the registry, and the store and
    // container are built on both. Destruction runs the other way, so the container goes first and
    // the registry last.
    PluginRegistry registry;
    InMemoryPlatform platform{registry};
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<ProviderContainer> container;
};

// The arguments as a map holding key and value, ready to compare with an expected pair.
QVariantMap written(const InMemoryPlatform::Call &call)
{
    return call.arguments.toMap();
}

using Setter = std::function<void(NotificationPrefsNotifier &, bool)>;
// Runs a change, and tells whether the in-memory value is the changed one.
using Change = std::function<QCoro::Task<void>(ProviderContainer &)>;
using Check = std::function<bool(ProviderContainer &)>;
// Prepares the process-wide registry's package-info channel.
using Setup = std::function<void(PluginRegistry &, std::unique_ptr<InMemoryPlatform> &)>;

} // namespace

// QFETCH and addColumn pass values through QVariant, which needs these function types declared as
// metatypes.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Setup)

namespace QTest {
// Lets a failed QCOMPARE print the switches, for example push=1 messages=0 promotions=1
// priceDrops=1. Qt Test frees the returned text with delete[], so it must come from qstrdup.
template<>
char *toString(const NotificationPrefs &p)
{
    return qstrdup(QStringLiteral("push=%1 messages=%2 promotions=%3 priceDrops=%4")
                       .arg(p.push())
                       .arg(p.messages())
                       .arg(p.promotions())
                       .arg(p.priceDrops())
                       .toUtf8());
}
// Prints as language and currency, such as English/USD.
template<>
char *toString(const RegionPrefs &p)
{
    return qstrdup((p.language() + QLatin1Char('/') + p.currency()).toUtf8());
}
} // namespace QTest

class TestSettingsProviders : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row. The version tests register
    // handlers in the process-wide registry, and one left behind would answer in the row that
    // expects no plugin.
    void cleanup() { PluginRegistry::global().reset(); }

    void freshStoreGivesTheDefaults()
    {
        Settings s;
        QCOMPARE(s.container->read(themeModeProvider), ThemeMode::system);
        QCOMPARE(s.container->read(notificationPrefsProvider), NotificationPrefs(true, true, true, true));
        QCOMPARE(s.container->read(regionPrefsProvider), RegionPrefs("English", "USD"));
        QCOMPARE(s.container->read(hideRevenueProvider), false);
        // Falling back to defaults must not store them, or a later change of default would not
        // reach these users.
        QVERIFY(s.writes().isEmpty());
    }

    void storedValuesAreReadOnce()
    {
        // Two of the four switches are left out. Each missing key falls back to its own default,
        // so messages and promotions read as true beside the stored false values.
        Settings s({{"notif_push", false}, {"notif_price_drops", false}, {"pref_language", "Français"},
                    {"pref_currency", "UGX"}, {"hide_revenue", true}});
        QCOMPARE(s.container->read(notificationPrefsProvider), NotificationPrefs(false, true, true, false));
        QCOMPARE(s.container->read(regionPrefsProvider), RegionPrefs("Français", "UGX"));
        QCOMPARE(s.container->read(hideRevenueProvider), true);

        // Written behind the notifiers' backs: not seen in this run.
        runTask(s.store->setBool("hide_revenue", false));
        // These writes go through the store, so its memory copy does change. What stays the same
        // is the state each notifier built at its first read.
        runTask(s.store->setString("pref_currency", "EUR"));
        QCOMPARE(s.container->read(hideRevenueProvider), true);
        QCOMPARE(s.container->read(regionPrefsProvider).currency(), QStringLiteral("UGX"));
    }

    void themeModeFromStoredValue_data()
    {
        // A QVariant column lets the rows hold a text, a bool, or nothing at all.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ThemeMode>("expected");
        QTest::newRow("light") << QVariant("light") << ThemeMode::light;
        QTest::newRow("dark") << QVariant("dark") << ThemeMode::dark;
        QTest::newRow("system") << QVariant("system") << ThemeMode::system;
        // Matching is exact: a difference in case or a leading space makes the text unknown, and
        // unknown texts mean system.
        QTest::newRow("capitalised dark") << QVariant("Dark") << ThemeMode::system;
        QTest::newRow("upper-case light") << QVariant("LIGHT") << ThemeMode::system;
        QTest::newRow("padded") << QVariant(" dark") << ThemeMode::system;
        QTest::newRow("empty") << QVariant("") << ThemeMode::system;
        QTest::newRow("unknown") << QVariant("blue") << ThemeMode::system;
        // The store reports a bool as missing when asked for a text, so this row ends like the
        // missing one.
        QTest::newRow("not a text") << QVariant(true) << ThemeMode::system;
        QTest::newRow("missing") << QVariant() << ThemeMode::system;
    }
    void themeModeFromStoredValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(ThemeMode, expected);
        // An invalid value stands for an absent key. Inserting it would instead create an entry
        // without a value, which is another case.
        Settings s(stored.isValid() ? QVariantMap{{"theme_mode", stored}} : QVariantMap());
        QCOMPARE(s.container->read(themeModeProvider), expected);
    }

    void setThemeStoresItsName_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("name");
        // Every row starts from a mode other than the one it sets, so a set that did nothing could
        // not pass.
        QTest::newRow("system") << "dark" << ThemeMode::system << "system";
        QTest::newRow("light") << "system" << ThemeMode::light << "light";
        QTest::newRow("dark") << "light" << ThemeMode::dark << "dark";
    }
    void setThemeStoresItsName()
    {
        QFETCH(QString, before);
        QFETCH(ThemeMode, mode);
        QFETCH(QString, name);
        Settings s({{"theme_mode", before}});
        // Also builds the notifier from the stored value before the change is made.
        QVERIFY(s.container->read(themeModeProvider) != mode);

        // The task is held back so that the state can be checked while the write is still pending.
        auto write = s.container->read(themeModeProvider.notifier).set(mode);
        QCOMPARE(s.container->read(themeModeProvider), mode); // before the write has completed
        runTask(std::move(write));
        QCOMPARE(s.platform.preferences().value("theme_mode"), QVariant(name));
        // One change makes one write.
        QCOMPARE(s.writes().size(), 1);
        QCOMPARE(s.writes()[0].method, QStringLiteral("setString"));

        // A fresh store and container show that the stored name is read back as the same mode.
        s.reopen();
        QCOMPARE(s.container->read(themeModeProvider), mode);
    }

    void twoQuickTogglesEndWhereTheyStarted_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("start");
        // An absent key counts as not hidden, so toggling twice has to end at a stored false.
        QTest::newRow("missing") << QVariantMap() << false;
        QTest::newRow("hidden") << QVariantMap{{"hide_revenue", true}} << true;
    }
    void twoQuickTogglesEndWhereTheyStarted()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, start);
        Settings s(stored);
        // The notifier belongs to the container, so this reference holds only until the next
        // reopen.
        auto &notifier = s.container->read(hideRevenueProvider.notifier);
        QCOMPARE(s.container->read(hideRevenueProvider), start);

        auto first = notifier.toggle();
        QCOMPARE(s.container->read(hideRevenueProvider), !start);
        // Toggled before the first write is awaited. The second toggle has to start from the state
        // the first one left in memory; starting from the stored value would give !start again.
        auto second = notifier.toggle();
        QCOMPARE(s.container->read(hideRevenueProvider), start);
        runTask(std::move(first));
        runTask(std::move(second));

        QCOMPARE(s.container->read(hideRevenueProvider), start);
        // With the key missing at first, the result is a stored false and not a removed key.
        QCOMPARE(s.platform.preferences().value("hide_revenue"), QVariant(start));
        const auto writes = s.writes();
        // Both writes are sent and neither is merged away. Starting from true, they carry false
        // and then true, so the last one to arrive matches the state in memory.
        QCOMPARE(writes.size(), 2);
        QCOMPARE(written(writes[0]), (QVariantMap{{"key", "hide_revenue"}, {"value", !start}}));
        QCOMPARE(written(writes[1]), (QVariantMap{{"key", "hide_revenue"}, {"value", start}}));
        s.reopen();
        QCOMPARE(s.container->read(hideRevenueProvider), start);
    }

    void oneNotificationSwitchWritesOnlyItsKey_data()
    {
        QTest::addColumn<Setter>("setter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<NotificationPrefs>("expected");
        // A pointer to a member function fits the Setter type, with the notifier passed as its
        // first argument. Each row expects false in just the position of its own switch.
        QTest::newRow("push") << Setter(&NotificationPrefsNotifier::setPush) << "notif_push"
                              << NotificationPrefs(false, true, true, true);
        QTest::newRow("messages") << Setter(&NotificationPrefsNotifier::setMessages) << "notif_messages"
                                  << NotificationPrefs(true, false, true, true);
        QTest::newRow("promotions") << Setter(&NotificationPrefsNotifier::setPromotions) << "notif_promotions"
                                    << NotificationPrefs(true, true, false, true);
        QTest::newRow("price drops") << Setter(&NotificationPrefsNotifier::setPriceDrops) << "notif_price_drops"
                                     << NotificationPrefs(true, true, true, false);
    }
    void oneNotificationSwitchWritesOnlyItsKey()
    {
        QFETCH(Setter, setter);
        QFETCH(QString, key);
        QFETCH(NotificationPrefs, expected);
        // Starts empty, where all four switches default to true, so turning one off is a visible
        // change and the platform ends up with a single key.
        Settings s;
        (void)setter(s.container->read(notificationPrefsProvider.notifier), false);
        QCOMPARE(s.container->read(notificationPrefsProvider), expected);

        // Nobody awaits the write; it still reaches the platform.
        QTRY_COMPARE(s.platform.preferences(), (QVariantMap{{key, false}}));
        // The other three switches must not be written along with the changed one, even with their
        // present values.
        QCOMPARE(s.writes().size(), 1);
        QCOMPARE(s.writes()[0].method, QStringLiteral("setBool"));
        s.reopen();
        // The three keys that were never stored still read as true in the new run.
        QCOMPARE(s.container->read(notificationPrefsProvider), expected);
    }

    void notificationWriteOutlivesTheContainer()
    {
        Settings s;
        (void)s.container->read(notificationPrefsProvider.notifier).setMessages(false);
        // Both the container and this reference to the store go while the write may still be under
        // way. The write has to keep alive what it uses; the platform and registry remain in s, so
        // it still has somewhere to arrive.
        s.container.reset();
        s.store.reset();
        QTRY_COMPARE(s.platform.preferences().value("notif_messages"), QVariant(false));
    }

    void failedNotificationWriteIsDroppedWhenNobodyWaits()
    {
        Settings s;
        // Only setBool fails, so opening the store again later in the test is not affected.
        s.platform.failCalls(kavri::channels::SharedPreferences, "setBool", "write-failed", "disk full");
        auto &notifier = s.container->read(notificationPrefsProvider.notifier);
        (void)notifier.setPromotions(false);
        // Waits until the failing call has been made. Without this the checks below could pass
        // simply because the write had not been tried yet.
        QTRY_COMPARE(s.writes().size(), 1);
        // The dropped error does not roll the switch back: it stays off for the rest of this run
        // although nothing was stored.
        QCOMPARE(s.container->read(notificationPrefsProvider), NotificationPrefs(true, true, false, true));
        QVERIFY(s.platform.preferences().isEmpty());

        // The switch reads as before at the next start.
        s.platform.clearFailures();
        // The new store loads an empty map, so promotions returns to its default of true.
        s.reopen();
        QCOMPARE(s.container->read(notificationPrefsProvider), NotificationPrefs(true, true, true, true));
    }

    void setCurrencyKeepsTheLanguage()
    {
        Settings s({{"pref_language", "Kiswahili"}});
        auto write = s.container->read(regionPrefsProvider.notifier).setCurrency("KES");
        // The language comes from the notifier's current state, so the new value must combine the
        // stored Kiswahili with the new currency.
        QCOMPARE(s.container->read(regionPrefsProvider), RegionPrefs("Kiswahili", "KES"));
        runTask(std::move(write));
        QCOMPARE(s.platform.preferences(), (QVariantMap{{"pref_language", "Kiswahili"}, {"pref_currency", "KES"}}));
        // Only the currency is written. The language in the map above is the entry the test put
        // there.
        QCOMPARE(s.writes().size(), 1);
        s.reopen();
        QCOMPARE(s.container->read(regionPrefsProvider), RegionPrefs("Kiswahili", "KES"));
    }

    void failedWriteFailsTheOperationAndKeepsTheNewValue_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<Change>("change");
        QTest::addColumn<Check>("changed");
        // Each row pairs a change with the platform method it uses and a check that is false under
        // the defaults. The check can therefore only pass if the change took effect in memory.
        QTest::newRow("theme") << "setString"
                               << Change([](ProviderContainer &c) { return c.read(themeModeProvider.notifier).set(ThemeMode::dark); })
                               << Check([](ProviderContainer &c) { return c.read(themeModeProvider) == ThemeMode::dark; });
        QTest::newRow("currency") << "setString"
                                  << Change([](ProviderContainer &c) { return c.read(regionPrefsProvider.notifier).setCurrency("EUR"); })
                                  << Check([](ProviderContainer &c) { return c.read(regionPrefsProvider) == RegionPrefs("English", "EUR"); });
        QTest::newRow("notification switch") << "setBool"
                                             << Change([](ProviderContainer &c) { return c.read(notificationPrefsProvider.notifier).setMessages(false); })
                                             << Check([](ProviderContainer &c) { return !c.read(notificationPrefsProvider).messages(); });
        // Hiding starts as false in an empty store, so one toggle makes the check true.
        QTest::newRow("hide revenue") << "setBool"
                                      << Change([](ProviderContainer &c) { return c.read(hideRevenueProvider.notifier).toggle(); })
                                      << Check([](ProviderContainer &c) { return c.read(hideRevenueProvider); });
    }
    void failedWriteFailsTheOperationAndKeepsTheNewValue()
    {
        QFETCH(QString, method);
        QFETCH(Change, change);
        QFETCH(Check, changed);
        Settings s;
        // The method comes from the row because texts and switches are written by different calls;
        // failing the wrong one would let the write succeed.
        s.platform.failCalls(kavri::channels::SharedPreferences, method, "write-failed", "disk full");
        // Runs the change to its end and hands back the ChannelError it failed with. Unlike the
        // dropped notification write above, this task is awaited, so the error reaches the caller.
        const ChannelError error = failureOf<ChannelError>(change(*s.container));
        QCOMPARE(error.message(), QStringLiteral("disk full"));
        // Memory keeps the new value although the platform stored nothing, the same for all four
        // settings.
        QVERIFY(changed(*s.container));
        QVERIFY(s.platform.preferences().isEmpty());
    }

    void appVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("release") << "1.2.0" << "7" << "1.2.0 (7)";
        // A version with a suffix is passed on whole, with the build number added in brackets.
        QTest::newRow("pre-release") << "2.0.0-beta.1" << "120" << "2.0.0-beta.1 (120)";
    }
    void appVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, expected);
        // The container below gets no override, so the version provider asks the process-wide
        // registry and the platform has to be attached there.
        InMemoryPlatform platform(PluginRegistry::global());
        platform.version() = version;
        platform.buildNumber() = build;
        ProviderContainer container;
        QCOMPARE(runTask(container.readFuture(appVersionProvider)), expected);

        // Loaded once and kept.
        platform.version() = "9.9.9";
        // The changed version is not picked up, because the container keeps the first result; the
        // single recorded call confirms that nothing was asked again.
        QCOMPARE(runTask(container.readFuture(appVersionProvider)), expected);
        QCOMPARE(platform.callsOn(kavri::channels::PackageInfo).size(), 1);
    }

    void appVersionFallsBackWhenThePlatformFails_data()
    {
        QTest::addColumn<Setup>("setup");
        // The platform is handed back through the reference so that it lives as long as the test.
        // A local one would be gone before the provider made its call.
        QTest::newRow("call fails") << Setup([](PluginRegistry &registry, std::unique_ptr<InMemoryPlatform> &platform) {
            platform = std::make_unique<InMemoryPlatform>(registry);
            platform->failCalls(kavri::channels::PackageInfo, "getAll", "error", "no package");
        });
        // Leaves the registry as it is, without a handler for the channel, so the call fails as
        // not implemented.
        QTest::newRow("no plugin") << Setup([](PluginRegistry &, std::unique_ptr<InMemoryPlatform> &) {});
        // The call itself succeeds here, but the version is the number 3 and not a text, and there
        // is no build number. A malformed answer has to end in the same fallback as a failed call.
        QTest::newRow("malformed answer") << Setup([](PluginRegistry &registry, std::unique_ptr<InMemoryPlatform> &) {
            registry.setMethodHandler(kavri::channels::PackageInfo, [](QString, QVariant) -> QCoro::Task<QVariant> {
                co_return QVariant(QVariantMap{{QString::fromLatin1("version"), 3}});
            });
        });
    }
    void appVersionFallsBackWhenThePlatformFails()
    {
        QFETCH(Setup, setup);
        // Stays null in the rows that attach no platform. Declared before the container, so it is
        // destroyed after it.
        std::unique_ptr<InMemoryPlatform> platform;
        setup(PluginRegistry::global(), platform);
        ProviderContainer container;
        // The fallback has no build number in brackets, unlike a version that was really read.
        QCOMPARE(runTask(container.readFuture(appVersionProvider)), QStringLiteral("1.0.0"));
        // The failure is absorbed: the provider holds an ordinary value, so whoever shows the
        // version has no error to handle.
        QVERIFY(!container.read(appVersionProvider).hasError());
    }
};

QTEST_GUILESS_MAIN(TestSettingsProviders)
#include "tst_settings_providers.moc"
