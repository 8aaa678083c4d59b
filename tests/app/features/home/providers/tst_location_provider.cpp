/*
 * Checks how a stored place is read at start and what a detection does to the provider's state,
 * the preference store and the geocoder. All tests but the property one build a Fixture, which
 * seeds the in-memory platform, opens the store over it and hands the store and a location service
 * to a provider container. The detection tests script the platform or the geocoder first, because
 * detect() takes its answers from them. They then compare the state, the store's calls and the
 * result of detect(), which is nullopt on success and an error text on failure.
 */
#include "channel_names.h"
#include "core/platform/preferences_store.h"
#include "core/providers/shared_preferences_provider.h"
#include "features/home/providers/location_provider.h"
#include "support/async.h"
#include "support/fake_transport.h"
#include "support/in_memory_platform.h"

#include <QTest>

#include <memory>

using namespace kavri::engine;
using kavri::sharedPreferencesProvider;
using kavri::backend::Json;
using kavri::home::locationServiceProvider;
using kavri::home::UserLocation;
using kavri::home::userLocationProvider;
using kavri::platform::DeviceLocation;
using kavri::platform::PreferencesStore;
using kavri::services::LocationService;
using kavri::state::ProviderContainer;
using kavri::test::FakeTransport;
using kavri::test::InMemoryPlatform;
using kavri::test::runTask;

namespace kavri::home {
// Readable failures of QCOMPARE.
char *toString(const UserLocation &location)
{
    // Takes the optional string and the optional numbers alike. The emptiness test has to come
    // first, since the branches below dereference the value.
    auto text = [](const auto &value) -> QString {
        if (!value)
            return QStringLiteral("none");
        // Strings are quoted so that an empty one can be told from a missing one, which prints as
        // none. Numbers get 17 significant digits, enough to tell any two different doubles apart.
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            return QLatin1Char('"') + *value + QLatin1Char('"');
        else
            return QString::number(*value, 'g', 17);
    };
    // QCOMPARE frees the returned text with delete[], so it has to be a qstrdup copy. The single
    // arg() call with all five texts replaces the markers in one pass, so a city that itself
    // contained "%2" would be left alone.
    return qstrdup(qPrintable(QStringLiteral("UserLocation(%1, %2, %3, %4, detecting %5)")
                                  .arg(text(location.city()), text(location.label()), text(location.lat()),
                                       text(location.lng()), QString::fromLatin1(location.detecting() ? "true" : "false"))));
}
} // namespace kavri::home

namespace {

// The device position each Fixture starts with. It differs from the earlier place in both
// coordinates, so a state that kept the old position cannot pass for a new one.
const double Lat = 0.347596;
const double Lng = 32.58252;

// A place stored by an earlier run.
QVariantMap earlierPlace()
{
    return {{"loc_city", "Jinja"}, {"loc_label", "Jinja, Uganda"}, {"loc_lat", 0.4244}, {"loc_lng", 33.2042}};
}
// The same values as earlierPlace(), as the provider should report them. The two must be changed
// together.
const UserLocation earlierLocation{QStringLiteral("Jinja"), QStringLiteral("Jinja, Uganda"), 0.4244, 33.2042};

// A container over the in-memory platform (store and device) and a scripted geocoder.
struct Fixture
{
    // Members are built from top to bottom and destroyed in reverse: the platform needs the
    // registry, and the container has to go before the things its providers use.
    PluginRegistry registry;
    InMemoryPlatform platform{registry};
    std::shared_ptr<FakeTransport> geocoder = std::make_shared<FakeTransport>();
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<ProviderContainer> container;

    explicit Fixture(const QVariantMap &stored = earlierPlace())
    {
        // The preferences have to be in place before the store is opened below, because opening is
        // when it fetches them with getAll.
        platform.preferences() = stored;
        platform.location().latitude = Lat;
        platform.location().longitude = Lng;
        store = runTask(PreferencesStore::open(&registry));
        auto service = std::make_shared<LocationService>(geocoder, DeviceLocation(&registry),
                                                         QUrl("https://geocoder.test"));
        // The overrides replace just the store and the location service. The provider under test
        // stays the real one and reaches both through the container.
        container = std::make_unique<ProviderContainer>(std::vector{
            sharedPreferencesProvider.overrideWithValue(store), locationServiceProvider.overrideWithValue(service)});
    }

    UserLocation state() const { return container->read(userLocationProvider); }
    // Runs a detection to its end. A test that needs to look at the state halfway calls detect()
    // on the notifier itself and runs the task later.
    std::optional<QString> detect() { return runTask(container->read(userLocationProvider.notifier).detect()); }

    // The store's calls after it was opened: "method key".
    QStringList storeWrites() const
    {
        QStringList writes;
        for (const auto &call : platform.callsOn(kavri::channels::SharedPreferences)) {
            // getAll is the read made on opening, so leaving it out gives an empty list for a run
            // that stored nothing. A call that was made to fail is still listed, which
            // failedStoreWriteKeepsTheNewPlace relies on.
            if (call.method != QLatin1String("getAll"))
                writes << call.method + QLatin1Char(' ') + call.arguments.toMap().value("key").toString();
        }
        return writes;
    }
};

} // namespace

class TestLocationProvider : public QObject
{
    Q_OBJECT
private slots:
    void buildReadsTheStoredPlace_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<UserLocation>("expected");
        QTest::newRow("a place from an earlier run") << earlierPlace() << earlierLocation;
        QTest::newRow("nothing stored") << QVariantMap() << UserLocation();
        // The four values are independent: a missing city does not discard the label or the
        // coordinates. Negative coordinates are ordinary values.
        QTest::newRow("label and coordinates, no city")
            << QVariantMap{{"loc_label", "Current location"}, {"loc_lat", -1.5}, {"loc_lng", 2.25}}
            << UserLocation(std::nullopt, QStringLiteral("Current location"), -1.5, 2.25);
        QTest::newRow("city without a label") << QVariantMap{{"loc_city", "Gulu"}}
                                              << UserLocation(QStringLiteral("Gulu"), std::nullopt, std::nullopt,
                                                              std::nullopt);
        // A value of the wrong type counts as missing and is not converted: the text "2.77" gives
        // no latitude and true gives no city, while the label and the longitude beside them are
        // kept.
        QTest::newRow("values of another type")
            << QVariantMap{{"loc_city", true}, {"loc_label", "Gulu"}, {"loc_lat", "2.77"}, {"loc_lng", 32.3}}
            << UserLocation(std::nullopt, QStringLiteral("Gulu"), std::nullopt, 32.3);
    }
    void buildReadsTheStoredPlace()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(UserLocation, expected);
        Fixture f(stored);
        // The state is read before the call lists are checked, so that those checks cover the
        // building of the provider too.
        QCOMPARE(f.state(), expected);
        QVERIFY(!f.state().detecting());
        // Shown at start without any detection or permission request.
        QVERIFY(f.platform.callsOn(kavri::channels::Location).isEmpty());
        QCOMPARE(f.geocoder->requestCount(), 0);
        QVERIFY(f.storeWrites().isEmpty());
    }

    void viewsReadNoneAsUndefined()
    {
        const UserLocation partial(QStringLiteral("Gulu"), std::nullopt, 2.77, std::nullopt, true);
        const QMetaObject &meta = UserLocation::staticMetaObject;
        auto read = [&](const char *name) {
            // Reads through the meta-object, the way QML does. An invalid QVariant is what arrives
            // there as undefined, so a missing label must not come back as an empty string, nor a
            // missing longitude as 0.
            return meta.property(meta.indexOfProperty(name)).readOnGadget(&partial);
        };
        QCOMPARE(read("city"), QVariant("Gulu"));
        QVERIFY(!read("label").isValid());
        QCOMPARE(read("lat"), QVariant(2.77));
        QVERIFY(!read("lng").isValid());
        QCOMPARE(read("detecting"), QVariant(true));
        QVERIFY(!meta.property(meta.indexOfProperty("city")).isWritable());
    }

    void detectionStoresThePlace_data()
    {
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariant>("city");
        QTest::addColumn<QString>("label");
        const QVariant none;
        // The trailing space in the scripted town is deliberate: the name is trimmed before it
        // goes into both the city and the label.
        QTest::newRow("city and country")
            << false << 200 << QByteArray(R"({"address": {"town": "Entebbe ", "country": "Uganda"}})")
            << QVariant("Entebbe") << "Entebbe, Uganda";
        // With no town or city the country takes its place, and the label names it once, not as
        // "Kenya, Kenya".
        QTest::newRow("only a country") << false << 200 << QByteArray(R"({"address": {"country": "Kenya"}})")
                                        << QVariant("Kenya") << "Kenya";
        QTest::newRow("array answer") << false << 200 << QByteArray(R"([{"address": {"city": "Kampala"}}])") << none
                                      << "Current location";
        QTest::newRow("no address") << false << 200 << QByteArray(R"({"place_id": 1})") << none << "Current location";
        // The body holds a usable city, which shows that the status decides before the body is
        // looked at.
        QTest::newRow("status 500") << false << 500 << QByteArray(R"({"address": {"city": "Kampala"}})") << none
                                    << "Current location";
        QTest::newRow("no network") << true << 0 << QByteArray() << none << "Current location";
    }
    void detectionStoresThePlace()
    {
        QFETCH(bool, noAnswer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QVariant, city);
        QFETCH(QString, label);
        Fixture f;
        if (noAnswer)
            f.geocoder->failNext();
        else
            f.geocoder->respond({status, {}, body});
        // An invalid QVariant in the data row stands for no city, which keeps it distinct from an
        // empty name.
        const std::optional<QString> expectedCity
            = city.isValid() ? std::optional<QString>(city.toString()) : std::nullopt;

        // A geocoder that fails or gives no usable address does not fail the detection. The
        // position is known by then, so the place is stored under a general label.
        QCOMPARE(f.detect(), std::nullopt);
        // Detecting is left at its default here, so this also checks that the flag is down again.
        QCOMPARE(f.state(), UserLocation(expectedCity, label, Lat, Lng));

        // Four writes, in order, each with its type.
        QCOMPARE(f.storeWrites(), (QStringList{expectedCity ? "setString loc_city" : "remove loc_city",
                                               "setString loc_label", "setDouble loc_lat", "setDouble loc_lng"}));
        // A reference to the platform's own map, so the checks see what was really stored, not the
        // provider's view of it.
        const QVariantMap &stored = f.platform.preferences();
        if (expectedCity) {
            QCOMPARE(stored.value("loc_city").typeId(), QMetaType::QString);
            QCOMPARE(stored.value("loc_city").toString(), *expectedCity);
        } else {
            // The Fixture started with "Jinja" stored. If that key stayed, the next run would show
            // Jinja together with the new coordinates.
            QVERIFY(!stored.contains("loc_city"));
        }
        QCOMPARE(stored.value("loc_label").typeId(), QMetaType::QString);
        QCOMPARE(stored.value("loc_label").toString(), label);
        QCOMPARE(stored.value("loc_lat").typeId(), QMetaType::Double);
        QCOMPARE(stored.value("loc_lat").toDouble(), Lat);
        QCOMPARE(stored.value("loc_lng").typeId(), QMetaType::Double);
        QCOMPARE(stored.value("loc_lng").toDouble(), Lng);

        // The next run reads the same place back.
        Fixture next(stored);
        QCOMPARE(next.state(), f.state());
    }

    void positionFailuresKeepThePreviousPlace_data()
    {
        QTest::addColumn<bool>("serviceEnabled");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("afterRequest"); // empty: asking changes nothing
        QTest::addColumn<QString>("failingMethod");
        QTest::addColumn<bool>("fix");
        QTest::addColumn<QString>("text");
        const QString denied = "Location permission was denied.";
        const QString forGood = "Location permission is permanently denied — enable it in settings.";
        QTest::newRow("service off") << false << "always" << "" << "" << true << "Location services are turned off.";
        QTest::newRow("denied on asking") << true << "denied" << "denied" << "" << true << denied;
        // Permission is denied at first and asking leaves it so, which must give the same text as
        // the row above, where the request itself answers "denied".
        QTest::newRow("denied before and again") << true << "denied" << "" << "" << true << denied;
        QTest::newRow("denied for good on asking") << true << "denied" << "deniedForever" << "" << true << forGood;
        QTest::newRow("denied for good") << true << "deniedForever" << "" << "" << true << forGood;
        QTest::newRow("no fix") << true << "whileInUse" << "" << "" << false << "The current position is not available.";
        // An error raised by the platform passes its own message through to the caller, whichever
        // of the two calls fails.
        QTest::newRow("platform failure of the fix")
            << true << "whileInUse" << "" << "getCurrentPosition" << true << "geoclue crashed";
        QTest::newRow("platform failure of the service check")
            << true << "whileInUse" << "" << "isServiceEnabled" << true << "geoclue crashed";
    }
    void positionFailuresKeepThePreviousPlace()
    {
        QFETCH(bool, serviceEnabled);
        QFETCH(QString, permission);
        QFETCH(QString, afterRequest);
        QFETCH(QString, failingMethod);
        QFETCH(bool, fix);
        QFETCH(QString, text);
        Fixture f;
        f.platform.location().serviceEnabled = serviceEnabled;
        f.platform.location().permission = permission;
        // Set only when the row names an answer, so that an empty cell leaves the platform's own
        // default in force.
        if (!afterRequest.isEmpty())
            f.platform.location().permissionAfterRequest = afterRequest;
        if (!failingMethod.isEmpty())
            f.platform.failCalls(kavri::channels::Location, failingMethod, "error", "geoclue crashed");
        // Clearing the latitude alone is enough: half a position counts as none.
        if (!fix)
            f.platform.location().latitude.reset();
        QCOMPARE(f.state(), earlierLocation);

        QCOMPARE(f.detect(), std::optional<QString>(text));
        // Equality includes the detecting flag, so this checks both that the old place is back and
        // that the flag has been lowered.
        QCOMPARE(f.state(), earlierLocation);
        QVERIFY(f.storeWrites().isEmpty());
        QCOMPARE(f.platform.preferences(), earlierPlace());
        // The position is settled before the geocoder is asked, so a failure there costs no
        // request. No answer is scripted for one either.
        QCOMPARE(f.geocoder->requestCount(), 0);
    }

    void detectingFlagRisesAndFalls()
    {
        Fixture f;
        f.geocoder->respondJson(200, Json::parse(R"({"address": {"city": "Kampala", "country": "Uganda"}})"));
        QList<UserLocation> heard;
        // The subscription is held in a variable so that it lasts until the end of the test and
        // hears both changes.
        auto subscription = f.container->listen(userLocationProvider, [&](const UserLocation &next) { heard << next; });

        // detect() is called without runTask, so that the state can be seen after the flag has
        // risen and before the result is in.
        auto detection = f.container->read(userLocationProvider.notifier).detect();
        QCOMPARE(f.state(), earlierLocation.copyWith(true)); // the previous place, detecting
        QCOMPARE(runTask(std::move(detection)), std::nullopt);

        const UserLocation detected(QStringLiteral("Kampala"), QStringLiteral("Kampala, Uganda"), Lat, Lng);
        // Two notifications, no more: the new place and the lowered flag arrive in one step, so a
        // listener is not shown the new place as still being detected.
        QCOMPARE(heard, (QList<UserLocation>{earlierLocation.copyWith(true), detected}));
    }

    void failedDetectionLowersTheFlag()
    {
        Fixture f;
        f.platform.location().serviceEnabled = false;
        QList<UserLocation> heard;
        auto subscription = f.container->listen(userLocationProvider, [&](const UserLocation &next) { heard << next; });

        QCOMPARE(f.detect(), std::optional<QString>("Location services are turned off."));
        // The second state equals the one before the detection, so a view that follows the
        // provider stops its busy display without losing the place.
        QCOMPARE(heard, (QList<UserLocation>{earlierLocation.copyWith(true), earlierLocation}));
    }

    void failedStoreWriteKeepsTheNewPlace()
    {
        Fixture f;
        f.geocoder->respondJson(200, Json::parse(R"({"address": {"city": "Kampala", "country": "Uganda"}})"));
        // Both coordinates are written with setDouble, so the first of them, the latitude, is
        // where the writing stops.
        f.platform.failCalls(kavri::channels::SharedPreferences, "setDouble", "error", "disk full");

        QCOMPARE(f.detect(), std::optional<QString>("disk full"));
        // The state takes the new place although storing it failed. The caller learns of the
        // failure from the returned text alone.
        QCOMPARE(f.state(), UserLocation(QStringLiteral("Kampala"), QStringLiteral("Kampala, Uganda"), Lat, Lng));
        // Written up to the failing write, nothing after it.
        QCOMPARE(f.storeWrites(), (QStringList{"setString loc_city", "setString loc_label", "setDouble loc_lat"}));
        QCOMPARE(f.platform.preferences().value("loc_city"), QVariant("Kampala"));
        QCOMPARE(f.platform.preferences().value("loc_label"), QVariant("Kampala, Uganda"));
        // The refused write leaves the earlier latitude, 0.4244, in the store beside the new city
        // and label.
        QCOMPARE(f.platform.preferences().value("loc_lat"), earlierPlace().value("loc_lat"));
    }
};

// Nothing here needs a window, so a core application is enough. The moc include after it is needed
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLocationProvider)
#include "tst_location_provider.moc"
