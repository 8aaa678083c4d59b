/*
 * Checks how a device position becomes a named place. The fixture joins a simulated platform,
 * which answers the permission and position calls, to a scripted geocoder that records the request
 * it gets. Tests of reverseGeocode cover the request and the reading of the answer, while tests of
 * detect and currentPosition cover the calls made before it. A geocoder failure still gives a
 * place, labelled "Current location", but a failure to get the position reaches the caller as an
 * error. Each test sets the platform state or the answer first, then runs the task to its end.
 */
#include "channel_names.h"
#include "core/services/location_service.h"
#include "support/async.h"
#include "support/fake_transport.h"
#include "support/in_memory_platform.h"

#include <QTest>

#include <memory>

using namespace kavri::engine;
using kavri::backend::Json;
using kavri::platform::DeviceLocation;
using kavri::platform::LocationError;
using kavri::services::DetectedPlace;
using kavri::services::LocationService;
using kavri::test::FakeTransport;
using kavri::test::InMemoryPlatform;
using kavri::test::runTask;

namespace {

using Query = QList<QPair<QString, QString>>;

// A service over the in-memory platform and a scripted geocoder.
struct Fixture
{
    // Declared first because the platform and the service below are both built from it.
    PluginRegistry registry;
    InMemoryPlatform platform{registry};
    // Shared with the service, so a test can script answers and read requests on the very
    // transport the service uses.
    std::shared_ptr<FakeTransport> geocoder = std::make_shared<FakeTransport>();
    // The base has a path of its own, which must survive: the request is expected at
    // nominatim/reverse, not at the root of the host.
    LocationService service{geocoder, DeviceLocation(&registry), QUrl("https://geocoder.test/nominatim/")};

    Fixture()
    {
        // Set before each test, so that detect has known figures to send and to return.
        platform.location().latitude = 0.347596;
        platform.location().longitude = 32.58252;
    }

    // Keeps the order of the calls, since the tests check the sequence and not just which methods
    // were used.
    QStringList locationMethods() const
    {
        QStringList methods;
        for (const auto &call : platform.callsOn(kavri::channels::Location))
            methods << call.method;
        return methods;
    }
};

// Turns a table cell into the optional that DetectedPlace returns: an invalid QVariant means no
// name.
std::optional<QString> optionalText(const QVariant &value)
{
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

class TestLocationService : public QObject
{
    Q_OBJECT
private slots:
    void sendsOneReverseRequest()
    {
        Fixture f;
        // The answer is queued before the call, as the transport has nothing to reply with
        // otherwise.
        f.geocoder->respondJson(200, Json::parse(R"({"address": {"city": "Sydney"}})"));
        runTask(f.service.reverseGeocode(-33.8688, 151.2093));

        QCOMPARE(f.geocoder->requestCount(), 1);
        const auto &request = f.geocoder->lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(kavri::test::sentPath(request), QStringLiteral("https://geocoder.test/nominatim/reverse"));
        // A list of pairs is compared, so the order of the items is fixed too. Other tests rely on
        // it when they take lat at index 0 and lon at 1.
        QCOMPARE(kavri::test::queryItems(request.url), (Query{{"lat", "-33.8688"},
                                                               {"lon", "151.2093"},
                                                               {"format", "json"},
                                                               {"zoom", "10"},
                                                               {"addressdetails", "1"}}));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // Only the start is compared, so the test does not depend on what follows the slash.
        QVERIFY(request.header("User-Agent").startsWith("kavri-desktop/"));
        QVERIFY(request.body.isEmpty());
    }

    // The text must be the shortest that reads back as the same double, and never use an exponent:
    // 180.0 is sent as "180", without a fraction.
    void coordinatesAreShortestPlainDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one tenth") << 0.1 << "0.1";
        QTest::newRow("negative") << -33.8688 << "-33.8688";
        QTest::newRow("whole") << 180.0 << "180";
        QTest::newRow("zero") << 0.0 << "0";
        // Qt's general number format would write this as 1e-07, so a plain conversion is not
        // enough.
        QTest::newRow("tiny, no exponent") << 1e-7 << "0.0000001";
        QTest::newRow("tiny negative") << -5e-5 << "-0.00005";
        QTest::newRow("all seventeen digits") << 1.0 / 3 << "0.3333333333333333";
        QTest::newRow("device precision") << 0.34759612345678 << "0.34759612345678";
    }
    void coordinatesAreShortestPlainDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        Fixture f;
        // The answer does not matter here, only the request. An error status does not make the
        // task fail, so the query can still be read.
        f.geocoder->respond({500, {}, {}});
        runTask(f.service.reverseGeocode(value, value));
        const Query query = kavri::test::queryItems(f.geocoder->lastRequest().url);
        // One value is used for both coordinates, so each row checks that lat and lon are written
        // by the same rule.
        QCOMPARE(query.at(0), qMakePair(QStringLiteral("lat"), text));
        QCOMPARE(query.at(1), qMakePair(QStringLiteral("lon"), text));
        QCOMPARE(text.toDouble(), value); // reads back to the same double
    }

    void answersBecomeNames_data()
    {
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariant>("city");
        QTest::addColumn<QVariant>("country");
        QTest::addColumn<QString>("label");
        // An invalid QVariant marks a name that is expected to be absent, which an empty string
        // could not tell apart from an empty name.
        const QVariant none;
        // Fills the three columns of the request and leaves the three expected ones to the caller.
        // The reference return type is needed: the caller must go on streaming into the same row,
        // not into a copy.
        auto row = [](const char *name, int status, const char *body) -> QTestData & {
            return QTest::newRow(name) << false << status << QByteArray(body);
        };

        row("city and country", 200, R"({"address": {"city": "Kampala", "country": "Uganda"}})")
            << QVariant("Kampala") << QVariant("Uganda") << "Kampala, Uganda";
        row("town with a trailing blank", 200, R"({"address": {"town": "Entebbe ", "country": "Uganda"}})")
            << QVariant("Entebbe") << QVariant("Uganda") << "Entebbe, Uganda";
        // A city of blanks counts as missing, so the search goes on to the village. The tab and
        // line break around the country are trimmed as well.
        row("blank city, then a village", 200,
            R"({"address": {"city": "   ", "village": "Gayaza", "country": "\tUganda\n"}})")
            << QVariant("Gayaza") << QVariant("Uganda") << "Gayaza, Uganda";
        // The town wins over the suburb and the state, although the state comes first in the
        // answer.
        row("members in their own order, not the answer's", 200,
            R"({"address": {"state": "Central Region", "suburb": "Ntinda", "town": "Kira"}})")
            << QVariant("Kira") << none << "Kira";
        row("the last member, state", 200, R"({"address": {"state": "Central Region", "road": "Jinja Road"}})")
            << QVariant("Central Region") << none << "Central Region";
        row("no city member, a country", 200, R"({"address": {"road": "Moi Avenue", "country": "Kenya"}})")
            << none << QVariant("Kenya") << "Kenya";
        // A number, an object, null, an array and a boolean are each skipped without an error. The
        // county is the first text found and is trimmed to "Wakiso"; the numeric country is left
        // out.
        row("other kinds passed over", 200,
            R"({"address": {"city": 12, "town": {"name": "Kira"}, "municipality": null, "village": ["Gayaza"],
                "suburb": true, "county": " Wakiso ", "country": 256}})")
            << QVariant("Wakiso") << none << "Wakiso";
        row("address without names", 200, R"({"address": {}})") << none << none << "Current location";
        // The address is there, but inside an array, and the service does not look into it.
        row("array body", 200, R"([{"address": {"city": "Kampala"}}])") << none << none << "Current location";
        row("no address", 200, R"({"display_name": "Kampala, Uganda"})") << none << none << "Current location";
        row("address not an object", 200, R"({"address": "Kampala, Uganda"})")
            << none << none << "Current location";
        // A page of text with status 200 must not throw out of the service; it gives a place
        // without names.
        row("not JSON", 200, "<html>Bandwidth limit exceeded</html>") << none << none << "Current location";
        row("empty body", 200, "") << none << none << "Current location";
        row("any 2xx status", 203, R"({"address": {"city": "Kampala"}})")
            << QVariant("Kampala") << none << "Kampala";
        // The body is a good one, so the status alone rejects it. Together with 203 above, this
        // pins success to the 2xx range.
        row("status 300", 300, R"({"address": {"city": "Kampala"}})") << none << none << "Current location";
        row("status 500", 500, R"({"address": {"city": "Kampala"}})") << none << none << "Current location";
        // The status and body are fillers here; the transport fails before there is any answer.
        QTest::newRow("no answer") << true << 0 << QByteArray() << none << none << "Current location";
    }
    void answersBecomeNames()
    {
        QFETCH(bool, noAnswer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QVariant, city);
        QFETCH(QVariant, country);
        QFETCH(QString, label);
        Fixture f;
        // Two kinds of failure: one without any HTTP answer, the other an answer that may be
        // unusable. Both must end in a place.
        if (noAnswer)
            f.geocoder->failNext("host unreachable");
        else
            f.geocoder->respond({status, {}, body});

        const DetectedPlace place = runTask(f.service.reverseGeocode(0.347596, 32.58252));
        // The coordinates given come back in every row, so a caller can use the position even when
        // it has no name.
        QCOMPARE(place.lat(), 0.347596);
        QCOMPARE(place.lng(), 32.58252);
        QCOMPARE(place.city(), optionalText(city));
        QCOMPARE(place.country(), optionalText(country));
        QCOMPARE(place.label(), label);
        QCOMPARE(f.geocoder->requestCount(), 1); // no retry
    }

    // Trimming belongs to DetectedPlace itself, so the rule also holds for places not made from a
    // geocoder's answer.
    void placeNamesAreTrimmedAndNeverEmpty()
    {
        const DetectedPlace blank(1, 2, QStringLiteral("  "), QString());
        QCOMPARE(blank.city(), std::nullopt);
        QCOMPARE(blank.country(), std::nullopt);
        QCOMPARE(blank.label(), QStringLiteral("Current location"));
        // With no city the label is the country alone, without a leading comma.
        const DetectedPlace padded(1, 2, std::nullopt, QStringLiteral(" Uganda "));
        QCOMPARE(padded.country(), std::optional<QString>("Uganda"));
        QCOMPARE(padded.label(), QStringLiteral("Uganda"));
    }

    void detectNamesTheDevicePosition()
    {
        Fixture f;
        f.geocoder->respondJson(200, Json::parse(R"({"address": {"city": "Kampala", "country": "Uganda"}})"));
        const DetectedPlace place = runTask(f.service.detect());
        QVERIFY(place == DetectedPlace(0.347596, 32.58252, QStringLiteral("Kampala"), QStringLiteral("Uganda")));
        // The order matters: the service and the permission are checked before the position is
        // asked for.
        QCOMPARE(f.locationMethods(), (QStringList{"isServiceEnabled", "checkPermission", "getCurrentPosition"}));
        // Permission is already granted, so the user must not be prompted again.
        QCOMPARE(f.platform.location().permissionRequests, 0);
        const Query query = kavri::test::queryItems(f.geocoder->lastRequest().url);
        QCOMPARE(query.at(0).second, QStringLiteral("0.347596"));
        QCOMPARE(query.at(1).second, QStringLiteral("32.58252"));
        // The last call is getCurrentPosition, as checked above, so these are its arguments.
        QCOMPARE(f.platform.callsOn(kavri::channels::Location).last().arguments.toMap().value("accuracy"),
                 QVariant("medium"));
    }

    // A plain "denied" is not final: the user is asked once, and the new answer decides.
    void permissionGrantedWhenAsked()
    {
        Fixture f;
        f.platform.location().permission = "denied";
        f.platform.location().permissionAfterRequest = "always";
        const auto position = runTask(f.service.currentPosition());
        QCOMPARE(position.latitude, 0.347596);
        QCOMPARE(position.longitude, 32.58252);
        QCOMPARE(f.locationMethods(),
                 (QStringList{"isServiceEnabled", "checkPermission", "requestPermission", "getCurrentPosition"}));
    }

    void positionFailures_data()
    {
        QTest::addColumn<bool>("serviceEnabled");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("afterRequest"); // empty: asking changes nothing
        QTest::addColumn<int>("requests");
        // The enum is kept as an int, which needs no metatype declaration and prints as a number
        // when a row fails.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const QString denied = "Location permission was denied.";
        const QString forGood = "Location permission is permanently denied — enable it in settings.";
        // The permission would be good enough here, so the failure can come only from the service
        // being off, and nobody is asked.
        QTest::newRow("service off") << false << "whileInUse" << "" << 0
                                     << int(LocationError::Kind::ServiceDisabled) << "Location services are turned off.";
        QTest::newRow("denied on asking") << true << "denied" << "denied" << 1
                                          << int(LocationError::Kind::PermissionDenied) << denied;
        QTest::newRow("denied before and again") << true << "denied" << "" << 1
                                                 << int(LocationError::Kind::PermissionDenied) << denied;
        // The kind follows the answer to the request, not the "denied" found before it, so the
        // text points to the settings.
        QTest::newRow("denied for good on asking") << true << "denied" << "deniedForever" << 1
                                                   << int(LocationError::Kind::PermissionDeniedForever) << forGood;
        // No prompt is made when the denial is already permanent.
        QTest::newRow("denied for good") << true << "deniedForever" << "" << 0
                                         << int(LocationError::Kind::PermissionDeniedForever) << forGood;
    }
    void positionFailures()
    {
        QFETCH(bool, serviceEnabled);
        QFETCH(QString, permission);
        QFETCH(QString, afterRequest);
        QFETCH(int, requests);
        QFETCH(int, kind);
        QFETCH(QString, text);
        Fixture f;
        f.platform.location().serviceEnabled = serviceEnabled;
        f.platform.location().permission = permission;
        // For an empty cell the platform's own setting is left as it is.
        if (!afterRequest.isEmpty())
            f.platform.location().permissionAfterRequest = afterRequest;

        const auto error = kavri::test::failureOf<LocationError>(f.service.detect());
        QCOMPARE(int(error.kind()), kind);
        QCOMPARE(error.message(), text);
        QCOMPARE(f.platform.location().permissionRequests, requests);
        // Each failure must stop the chain early: no position is read and nothing goes to the
        // geocoder.
        QVERIFY(!f.locationMethods().contains("getCurrentPosition"));
        QCOMPARE(f.geocoder->requestCount(), 0);
    }

    // An error of the platform channel keeps its type and message. It is neither turned into a
    // LocationError nor hidden behind a nameless place, as a geocoder failure is.
    void platformFailuresPassUnchanged()
    {
        Fixture f;
        // Only the last step fails; the service and permission checks before it still pass.
        f.platform.failCalls(kavri::channels::Location, "getCurrentPosition", "error", "geoclue crashed");
        const auto error = kavri::test::failureOf<ChannelError>(f.service.detect());
        QCOMPARE(error.message(), QStringLiteral("geoclue crashed"));
        QCOMPARE(f.geocoder->requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLocationService)
#include "tst_location_service.moc"
