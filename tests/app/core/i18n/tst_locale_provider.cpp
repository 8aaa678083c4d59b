/*
 * Exercises the choice of interface language from start-up to storage, on preferences held in
 * memory. Reading localeProvider gives a code taken from the stored app_locale value, else from
 * the device's languages, else English; appLocaleProvider and translateProvider follow that code.
 * set() on its notifier switches the code first and writes it to the preferences afterwards, so
 * one test looks at the state both before and after the returned task has run. The last test calls
 * Translator through its meta-object, as a view does, and compares the result with direct C++
 * calls.
 */
#include "channel_names.h"
#include "core/i18n/app_locales.h"
#include "core/i18n/locale_provider.h"
#include "core/platform/preferences_store.h"
#include "core/providers/shared_preferences_provider.h"
#include "support/async.h"
#include "support/in_memory_platform.h"

#include <QMetaMethod>
#include <QScopeGuard>
#include <QTest>

using namespace kavri::i18n;
using kavri::sharedPreferencesProvider;
using kavri::engine::ChannelError;
using kavri::engine::PluginRegistry;
using kavri::platform::PreferencesStore;
using kavri::state::ProviderContainer;
using kavri::test::failureOf;
using kavri::test::InMemoryPlatform;
using kavri::test::runTask;

namespace {

// A store opened on in-memory preferences and a container that reads it, with the device's
// preferred languages given.
struct Fixture
{
    // The preferences go in before the store is opened, because opening reads them. The container
    // then gets the finished store and the device languages as overrides, so neither comes from
    // the machine the tests run on.
    Fixture(const QVariantMap &preferences, const QStringList &deviceLanguages)
    {
        platform.preferences() = preferences;
        store = runTask(PreferencesStore::open(&registry));
        container = std::make_unique<ProviderContainer>(std::vector{
            sharedPreferencesProvider.overrideWithValue(store),
            deviceLanguagesProvider.overrideWithValue(deviceLanguages),
        });
    }

    // Calls that changed the store (the first call read it).
    QList<InMemoryPlatform::Call> writes() const
    {
        // Dropping the first call relies on the store having been opened once. A second store
        // opened on this platform adds a read of its own, so writes() has to be called before
        // that.
        return platform.callsOn(kavri::channels::SharedPreferences).mid(1);
    }

    // The declaration order matters: platform is built from registry, and destruction runs in
    // reverse, so the container goes first, then the store, then the platform, and the registry
    // goes last.
    PluginRegistry registry;
    InMemoryPlatform platform{registry};
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<ProviderContainer> container;
};

} // namespace

class TestLocaleProvider : public QObject
{
    Q_OBJECT
private slots:
    // A stored value counts only if it is a string that matches a supported code exactly.
    // Otherwise the device's languages decide, and English is the last resort.
    void firstState_data()
    {
        QTest::addColumn<QVariantMap>("preferences");
        QTest::addColumn<QStringList>("device");
        QTest::addColumn<QString>("code");

        // de-CH is reduced to its language, de. The second entry would give en, so a result of de
        // shows that the first preference won.
        const QStringList swissGerman{"de-CH", "en-US"};
        QTest::newRow("stored choice wins over the device") << QVariantMap{{"app_locale", "fr"}} << swissGerman << "fr";
        QTest::newRow("stored right-to-left choice") << QVariantMap{{"app_locale", "ar"}} << QStringList{} << "ar";
        QTest::newRow("nothing stored: the device decides") << QVariantMap{} << swissGerman << "de";
        QTest::newRow("nothing stored, Swahili device") << QVariantMap{} << QStringList{"sw"} << "en";
        QTest::newRow("nothing stored, Brazilian device") << QVariantMap{} << QStringList{"pt-BR"} << "pt";
        QTest::newRow("foreign stored code is ignored") << QVariantMap{{"app_locale", "sw"}} << swissGerman << "de";
        // The Japanese device keeps the outcomes apart: fr would mean that the case was folded, en
        // that the device was passed over.
        QTest::newRow("stored code with the wrong case is ignored")
            << QVariantMap{{"app_locale", "FR"}} << QStringList{"ja-JP"} << "ja";
        // A device's locale name is cut to its language, as ko-KR is to ko, but a stored one is
        // not: fr-FR does not count as fr.
        QTest::newRow("stored locale name is ignored")
            << QVariantMap{{"app_locale", "fr-FR"}} << QStringList{"ko-KR"} << "ko";
        QTest::newRow("stored value of another type is ignored")
            << QVariantMap{{"app_locale", true}} << QStringList{"hi-IN"} << "hi";
        // Only app_locale is read, so ru under a similar key changes nothing, and with no device
        // language the answer is en.
        QTest::newRow("other keys play no part") << QVariantMap{{"locale", "ru"}} << QStringList{} << "en";
    }
    // Reads the three providers of a fresh container, which must agree on one code, and then
    // checks that reading alone wrote nothing.
    void firstState()
    {
        QFETCH(QVariantMap, preferences);
        QFETCH(QStringList, device);
        QFETCH(QString, code);

        Fixture f(preferences, device);
        QCOMPARE(f.container->read(localeProvider), code);
        QCOMPARE(f.container->read(appLocaleProvider), QLocale(code));
        QCOMPARE(f.container->read(translateProvider).languageCode(), code);

        // Whatever was stored stays as it was: nothing is removed or rewritten.
        QCoreApplication::processEvents();
        // The events processed just before give a queued write the chance to show up; without them
        // this check could pass too early.
        QVERIFY(f.writes().isEmpty());
        QCOMPARE(f.platform.preferences(), preferences);
        QCOMPARE(f.store->keys(), preferences.keys());
    }

    // Codes that set() turns down. Upper case and a full locale name are refused although "ar"
    // itself is supported, so a caller has to pass the bare code.
    void unsupportedCodeChangesAndWritesNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("foreign") << "sw";
        QTest::newRow("upper case") << "AR";
        QTest::newRow("locale name") << "ar-EG";
        QTest::newRow("empty") << "";
    }
    // Starts from a stored fr with no device languages, so a fall back to the default would show
    // as en and could not pass for an unchanged state.
    void unsupportedCodeChangesAndWritesNothing()
    {
        QFETCH(QString, code);
        Fixture f({{"app_locale", "fr"}}, {});
        int changes = 0;
        // The count of 0 expected below also relies on listen() not reporting the value that is
        // already there.
        auto subscription = f.container->listen(localeProvider, [&changes] { ++changes; });
        const Translator before = f.container->read(translateProvider);

        // The refusal is not reported as an error: the task ends normally, and a caller can tell
        // only from the unchanged language.
        runTask(f.container->read(localeProvider.notifier).set(code));
        QCoreApplication::processEvents();

        QCOMPARE(changes, 0);
        QCOMPARE(f.container->read(localeProvider), QStringLiteral("fr"));
        QCOMPARE(f.container->read(translateProvider).languageCode(), before.languageCode());
        QVERIFY(f.writes().isEmpty());
        QCOMPARE(f.platform.preferences(), (QVariantMap{{"app_locale", "fr"}}));
    }

    // Follows one change through its order: state first, platform write second, completion last.
    // The checks between set() and runTask() see the moment when the interface is already Arabic
    // and nothing is stored yet.
    void newLanguageShowsAtOnceThenIsStored()
    {
        Fixture f({}, {"en-US"});
        QStringList seen;
        QList<QLocale> locales;
        QStringList translators;
        auto localeSub = f.container->listen(localeProvider, [&seen](const QString &code) { seen << code; });
        // Becomes true if the locale or translator watcher finds the key already stored. The |=
        // keeps a hit from being cleared by a later call, since the flag is read only near the
        // end.
        bool storedWhenNotified = false;
        auto appLocaleSub = f.container->listen(appLocaleProvider, [&](const QLocale &l) {
            locales << l;
            storedWhenNotified |= f.platform.preferences().contains("app_locale");
        });
        auto translateSub = f.container->listen(translateProvider, [&](const Translator &t) {
            translators << t(QStringLiteral("tab.home"));
            storedWhenNotified |= f.platform.preferences().contains("app_locale");
        });
        QCOMPARE(f.container->read(localeProvider), QStringLiteral("en"));

        auto change = f.container->read(localeProvider.notifier).set(QStringLiteral("ar"));
        // Should a check fail early, the write still ends before the fixture goes.
        auto finishWrite = qScopeGuard([&change] {
            // QCOMPARE and QVERIFY return from the function when they fail, which would leave the
            // task unfinished. The guard is declared after the task and the fixture and is
            // therefore destroyed before them, so both are still alive here.
            if (!change.isReady())
                runTask(std::move(change));
        });

        // The interface switches before the write has completed.
        QVERIFY(!change.isReady());
        // The test has not run the task or processed events since set() returned, so the new
        // language must already be in place when the caller gets the task back.
        QCOMPARE(seen, QStringList{"ar"});
        QCOMPARE(f.container->read(localeProvider), QStringLiteral("ar"));
        QCOMPARE(f.container->read(appLocaleProvider).language(), QLocale::Arabic);
        QCOMPARE(f.container->read(appLocaleProvider).textDirection(), Qt::RightToLeft);
        QCOMPARE(f.container->read(translateProvider).languageCode(), QStringLiteral("ar"));
        QCOMPARE(f.container->read(translateProvider)(QStringLiteral("tab.home")),
                 QString::fromUtf8("الرئيسية"));
        QVERIFY(!f.platform.preferences().contains("app_locale"));

        // Dismissed before the move: the guard refers to the task and would otherwise look at a
        // moved-from object when the function ends.
        finishWrite.dismiss();
        runTask(std::move(change));
        QCOMPARE(f.platform.preferences().value("app_locale"), QVariant("ar"));
        QCOMPARE(f.writes().size(), 1);
        QCOMPARE(f.writes().first().method, QStringLiteral("setString"));
        QCOMPARE(f.writes().first().arguments.toMap(), (QVariantMap{{"key", "app_locale"}, {"value", "ar"}}));
        // Each watcher heard the change once, before the platform wrote it.
        QVERIFY(!storedWhenNotified);
        // A size of 1 also rules out a report of the starting language, en.
        QCOMPARE(locales.size(), 1);
        QCOMPARE(locales.first().language(), QLocale::Arabic);
        QCOMPARE(translators, QStringList{QString::fromUtf8("الرئيسية")});

        // The choice outlives the run, whatever the device prefers.
        auto reopened = runTask(PreferencesStore::open(&f.registry));
        // A new store and a new container stand in for the next start of the program. The device
        // now asks for German, so ar can come only from the stored value.
        ProviderContainer next({sharedPreferencesProvider.overrideWithValue(reopened),
                                deviceLanguagesProvider.overrideWithValue(QStringList{"de-DE"})});
        QCOMPARE(next.read(localeProvider), QStringLiteral("ar"));
    }

    // set() does not skip a language that is already shown and already stored: two calls give two
    // writes.
    void choosingTheCurrentLanguageWritesAgain()
    {
        Fixture f({{"app_locale", "ja"}}, {});
        auto &notifier = f.container->read(localeProvider.notifier);
        runTask(notifier.set(QStringLiteral("ja")));
        runTask(notifier.set(QStringLiteral("ja")));
        QCOMPARE(f.writes().size(), 2);
        QCOMPARE(f.container->read(localeProvider), QStringLiteral("ja"));
    }

    // The switch is not rolled back when storing fails. The error reaches whoever waits for the
    // task, while the providers go on giving the new language.
    void failedWriteFailsTheChangeButTheLanguageStays()
    {
        Fixture f({}, {"fr-FR"});
        f.platform.failCalls(kavri::channels::SharedPreferences, "setString", "write-failed", "disk full");
        QCOMPARE(f.container->read(localeProvider), QStringLiteral("fr"));

        const auto error = failureOf<ChannelError>(f.container->read(localeProvider.notifier).set("ko"));
        QCOMPARE(error.message(), QStringLiteral("disk full"));
        QCOMPARE(f.container->read(localeProvider), QStringLiteral("ko"));
        QCOMPARE(f.container->read(appLocaleProvider).language(), QLocale::Korean);
        // The Korean text is the placeholder alone, so the value comes back bare. The French text
        // from before the change would read "à 3 km".
        QCOMPARE(f.container->read(translateProvider)(QStringLiteral("businesses.away"), {{"distance", "3 km"}}),
                 QStringLiteral("3 km"));
    }

    // Parameters from a view arrive as a QVariantMap, which is sorted by name and can hold values
    // that are not strings. The rows cover what follows from that: the number 12 becomes the text
    // "12", and a value that contains another parameter's name is tried on both sides of the sort
    // order.
    void translatorIsCallableFromViews_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        QTest::newRow("key alone") << "de" << "tab.inbox" << QVariantMap{} << "Nachrichten";
        QTest::newRow("with a place") << "fr" << "home.trendingIn" << QVariantMap{{"place", "Lyon"}}
                                      << "Tendances à Lyon";
        QTest::newRow("a number as value") << "en" << "businesses.subtitle" << QVariantMap{{"count", 12}}
                                           << "12 listed · delivery & local shops";
        QTest::newRow("language without a table") << "sw" << "tab.profile" << QVariantMap{} << "Profile";
        // As for C++ callers: a value is never read for placeholders, whichever name sorts first.
        QTest::newRow("value holding a later name") << "en" << "businesses.subtitle"
                                                    << QVariantMap{{"count", "{place}"}, {"place", "Kampala"}}
                                                    << "{place} listed · delivery & local shops";
        // Filling one name after another would pass in map order, since count is used up before
        // its braces appear. It would give "Trending in 3 towns" for the reversed list that the
        // test also tries.
        QTest::newRow("value holding an earlier name") << "en" << "home.trendingIn"
                                                       << QVariantMap{{"count", "3"}, {"place", "{count} towns"}}
                                                       << "Trending in {count} towns";
    }
    void translatorIsCallableFromViews()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);

        const Translator translator(code);
        const QMetaObject &meta = Translator::staticMetaObject;
        // indexOfMethod() needs the normalised signature, without spaces or const references. An
        // unknown one gives -1 and so an invalid method, which the next check stops on.
        const QMetaMethod call = meta.method(meta.indexOfMethod("call(QString,QVariantMap)"));
        QVERIFY(call.isValid());
        QString result;
        // invokeOnGadget() takes a pointer to non-const, hence the cast.
        QVERIFY(call.invokeOnGadget(const_cast<Translator *>(&translator), Q_RETURN_ARG(QString, result),
                                    Q_ARG(QString, key), Q_ARG(QVariantMap, params)));
        QCOMPARE(result, expected);
        // C++ callers get the same text from the same parameters in either order.
        TranslationParams forward;
        // Builds the C++ list in the map's name order, with each value turned into a string, so
        // that 12 is passed as "12".
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            forward.append({it.key(), it.value().toString()});
        TranslationParams backward(forward.crbegin(), forward.crend());
        QCOMPARE(translator(key, forward), expected);
        QCOMPARE(translator(key, backward), expected);
        // The code is kept even when no table exists for it: for sw the texts are English, yet
        // languageCode still says sw.
        QCOMPARE(meta.property(meta.indexOfProperty("languageCode")).readOnGadget(&translator).toString(), code);
    }
};

QTEST_GUILESS_MAIN(TestLocaleProvider)
#include "tst_locale_provider.moc"
