/*
 * Tests the location plugin through its channel, with a scripted position source in place of the
 * machine's own. A Run ties together a Script, a registry and the plugin, whose factory hands out
 * a ScriptedSource that reads and updates that Script through a pointer. A test sets the
 * behaviour, invokes a method by name through the registry, then checks the answer or the
 * ChannelError and what the Script recorded. Since the source looks at the Script when it is
 * asked, the behaviour can be changed between calls on the same Run.
 */
#include "channel_names.h"
#include "plugin_registry.h"
#include "plugins/location_plugin.h"
#include "support/async.h"

#include <QGeoPositionInfoSource>
#include <QTest>
#include <QTimer>

using namespace kavri::engine;
using kavri::host::LocationPlugin;
using kavri::test::runTask;

namespace {

// What the scripted source does when asked for one position.
enum class Behaviour { Fix, FixAtOnce, Access, Closed, Timeout, Unknown, Silent };

// Shared between a test and the source made for it: the test writes `behaviour`, the source writes
// the rest. It lives outside the source so that a test can read the counts without holding a
// pointer to an object the plugin asked for.
struct Script
{
    Behaviour behaviour = Behaviour::Fix;
    int requests = 0;
    // Stays at -1 until a request arrives, so it cannot be mistaken for a limit that was really
    // passed.
    int lastTimeout = -1;
    QGeoPositionInfoSource::PositioningMethods methods;
};

// Position source that follows a Script. One requestUpdate leads to one positionUpdated, one
// errorOccurred or, for Silent, no signal. Its script pointer is not owned and must outlive it.
class ScriptedSource : public QGeoPositionInfoSource
{
public:
    ScriptedSource(Script *script, QObject *parent) : QGeoPositionInfoSource(parent), m_script(script) {}

    // An invalid position, so a cached fix can never stand in for the answer the script decides.
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_error; }
    // Continuous updates deliver nothing here; a plugin that relied on them instead of
    // requestUpdate would get no position.
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int timeout) override
    {
        ++m_script->requests;
        m_script->lastTimeout = timeout;
        // Read at the moment of the request, so the preferred methods must be set before
        // requestUpdate is called or the record shows the earlier choice.
        m_script->methods = preferredPositioningMethods();
        // The signal goes out before requestUpdate returns. A caller that connects its slots only
        // after the request would miss it and end in a timeout.
        if (m_script->behaviour == Behaviour::FixAtOnce) {
            emit positionUpdated(fix());
            return;
        }
        // The source is the timer's context object, so nothing fires if it is destroyed within
        // that millisecond. The behaviour is read when the timer fires, not when the request was
        // made.
        QTimer::singleShot(1, this, [this] {
            switch (m_script->behaviour) {
            case Behaviour::Fix:
                emit positionUpdated(fix());
                break;
            case Behaviour::Access:
                fail(AccessError);
                break;
            case Behaviour::Closed:
                fail(ClosedError);
                break;
            case Behaviour::Timeout:
                fail(UpdateTimeoutError);
                break;
            case Behaviour::Unknown:
                fail(UnknownSourceError);
                break;
            // Silent ends here without any signal, which leaves the caller's own time limit as the
            // only way out.
            default:
                break;
            }
        });
    }

    // The one position the source ever reports; the accuracy test compares against these same
    // numbers.
    static QGeoPositionInfo fix()
    {
        QGeoPositionInfo info(QGeoCoordinate(0.347596, 32.582520), QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 65.0);
        return info;
    }

private:
    void fail(Error error)
    {
        // Set before the signal, so a slot that calls error() sees the same value as the signal's
        // argument. Nothing resets it afterwards.
        m_error = error;
        emit errorOccurred(error);
    }
    Script *m_script;
    Error m_error = NoError;
};

// One plugin on its own registry with its own script. The factory lambda captures `this`, so a Run
// must stay where it was built. Members are destroyed in reverse order: the plugin goes first,
// while the script its sources point to still exists.
struct Run
{
    // `available` false: the machine has no position source at all.
    explicit Run(bool available = true)
        : plugin([this, available](QObject *parent) -> QGeoPositionInfoSource * {
            return available ? new ScriptedSource(&script, parent) : nullptr;
        })
    {
        plugin.registerWith(registry.registrarForPlugin(QStringLiteral("LocationPlugin")));
    }
    QVariant call(const QString &method, const QVariantMap &args = {})
    {
        return runTask(registry.invoke(kavri::channels::Location, method, args));
    }
    ChannelError failure(const QString &method, const QVariantMap &args = {})
    {
        return kavri::test::failureOf<ChannelError>(registry.invoke(kavri::channels::Location, method, args));
    }

    Script script;
    PluginRegistry registry;
    LocationPlugin plugin;
};

const QString Off = QStringLiteral("Location services are turned off.");
const QString Forever = QStringLiteral("Location permission is permanently denied — enable it in settings.");

} // namespace

class TestLocationPlugin : public QObject
{
    Q_OBJECT
private slots:
    // Covers both timings of the signal with the same expectations: after the request has
    // returned, and from inside it.
    void currentPositionAtMediumAccuracy_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::newRow("answer on a later turn") << int(Behaviour::Fix);
        QTest::newRow("answer within the request") << int(Behaviour::FixAtOnce);
    }
    void currentPositionAtMediumAccuracy()
    {
        QFETCH(int, behaviour);
        Run run;
        run.script.behaviour = Behaviour(behaviour);
        // These three calls come before any position has been requested. The request count of 1 at
        // the end shows that they did not ask the source for one.
        QCOMPARE(run.call(QStringLiteral("isServiceEnabled")), QVariant(true));
        QCOMPARE(run.call(QStringLiteral("checkPermission")), QVariant(QStringLiteral("whileInUse")));
        QCOMPARE(run.call(QStringLiteral("requestPermission")), QVariant(QStringLiteral("whileInUse")));
        const QVariantMap position = run.call(QStringLiteral("getCurrentPosition"), {{"accuracy", "medium"}, {"timeoutMs", 5000}}).toMap();
        QCOMPARE(position.value("latitude").toDouble(), 0.347596);
        QCOMPARE(position.value("longitude").toDouble(), 32.582520);
        QCOMPARE(position.value("accuracy").toDouble(), 65.0);
        QCOMPARE(position.value("timestamp").toLongLong(), 1700000000000);
        QCOMPARE(run.script.requests, 1);
        QCOMPARE(run.script.lastTimeout, 5000);
        // Medium accuracy has to reach the source as the non-satellite preference, not just be
        // accepted as an argument.
        QCOMPARE(run.script.methods, QGeoPositionInfoSource::NonSatellitePositioningMethods);
    }

    // Pairs a source behaviour with the code and text the caller must receive. The texts are
    // compared in full, so a change of wording in the plugin has to be made here too.
    void failuresCarryTheirTexts_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("access refused") << int(Behaviour::Access) << 5000 << "permission-denied-forever" << Forever;
        QTest::newRow("service closed") << int(Behaviour::Closed) << 5000 << "service-disabled" << Off;
        QTest::newRow("source timed out") << int(Behaviour::Timeout) << 5000 << "timeout"
                                          << "Timed out while waiting for the current position.";
        // The source stays quiet, so the plugin must end the call by its own limit; 20 ms keeps
        // the wait short. The caller sees the same code and text as when the source itself reports
        // a timeout.
        QTest::newRow("source never answers") << int(Behaviour::Silent) << 20 << "timeout"
                                              << "Timed out while waiting for the current position.";
        QTest::newRow("other failure") << int(Behaviour::Unknown) << 5000 << "position-unavailable"
                                       << "The current position is not available.";
    }
    void failuresCarryTheirTexts()
    {
        QFETCH(int, behaviour);
        QFETCH(int, timeoutMs);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Run run;
        run.script.behaviour = Behaviour(behaviour);
        const ChannelError error = run.failure(QStringLiteral("getCurrentPosition"), {{"timeoutMs", timeoutMs}});
        QCOMPARE(error.code(), code);
        QCOMPARE(error.message(), message);
    }

    void refusedAccessIsDeniedForGood()
    {
        Run run;
        run.script.behaviour = Behaviour::Access;
        run.failure(QStringLiteral("getCurrentPosition"));
        // The refusal is remembered by the plugin: before it, the same method answers whileInUse.
        QCOMPARE(run.call(QStringLiteral("checkPermission")), QVariant(QStringLiteral("deniedForever")));
        QCOMPARE(run.call(QStringLiteral("requestPermission")), QVariant(QStringLiteral("deniedForever")));
        // Not asked again: the user must allow it in the system settings.
        run.script.behaviour = Behaviour::Fix;
        // The source would now deliver a fix, so this failure can only come from the remembered
        // refusal. The count staying at 1 confirms that the source was not asked a second time.
        QCOMPARE(run.failure(QStringLiteral("getCurrentPosition")).message(), Forever);
        QCOMPARE(run.script.requests, 1);
    }

    void noPositionSourceMeansServiceOff()
    {
        Run run(false);
        QCOMPARE(run.call(QStringLiteral("isServiceEnabled")), QVariant(false));
        const ChannelError error = run.failure(QStringLiteral("getCurrentPosition"));
        QCOMPARE(error.code(), QStringLiteral("service-disabled"));
        QCOMPARE(error.message(), Off);
    }

    // Points are start latitude, start longitude, end latitude, end longitude in degrees. One
    // degree of the equator is 6378137 * pi / 180, about 111319.49 m; opposite points are half the
    // circumference apart, about 20037508.34 m. Some rows hold integers and others doubles, so
    // both kinds of number must be accepted.
    void distanceIsGreatCircleOnTheSphere_data()
    {
        QTest::addColumn<QVariantList>("points");
        QTest::addColumn<double>("metres");
        constexpr double R = 6378137.0;
        QTest::newRow("same point") << QVariantList{0.3476, 32.5825, 0.3476, 32.5825} << 0.0;
        QTest::newRow("one degree on the equator") << QVariantList{0, 0, 0, 1} << R * M_PI / 180;
        QTest::newRow("pole to pole") << QVariantList{90, 0, -90, 0} << R * M_PI;
        QTest::newRow("antipodes on the equator") << QVariantList{0, -90, 0, 90} << R * M_PI;
        QTest::newRow("London to Paris") << QVariantList{51.5074, -0.1278, 48.8566, 2.3522} << 343940.922937597;
        QTest::newRow("Kampala to Nairobi") << QVariantList{0.3476, 32.5825, -1.2921, 36.8219} << 505967.3532967929;
    }
    void distanceIsGreatCircleOnTheSphere()
    {
        QFETCH(QVariantList, points);
        QFETCH(double, metres);
        Run run;
        const QVariantMap args{{"startLatitude", points[0]},
                               {"startLongitude", points[1]},
                               {"endLatitude", points[2]},
                               {"endLongitude", points[3]}};
        const double distance = run.call(QStringLiteral("distanceBetween"), args).toDouble();
        // The tolerance is absolute, one millionth of a metre, because a relative comparison
        // leaves no room around the expected 0.0. On failure the distance is printed with nine
        // decimals, enough to see a miss of that size.
        QVERIFY2(std::abs(distance - metres) < 1e-6, qPrintable(QString::number(distance, 'f', 9)));
    }

    // Arguments are checked strictly rather than converted: 1.5 is not rounded to a whole number
    // of milliseconds, and the text "1" does not count as a latitude.
    void refusedCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("code");
        QTest::newRow("zero time limit") << "getCurrentPosition" << QVariantMap{{"timeoutMs", 0}} << ErrorCode::BadArguments;
        QTest::newRow("fractional time limit") << "getCurrentPosition" << QVariantMap{{"timeoutMs", 1.5}}
                                               << ErrorCode::BadArguments;
        QTest::newRow("other accuracy") << "getCurrentPosition" << QVariantMap{{"accuracy", "best"}}
                                        << ErrorCode::BadArguments;
        QTest::newRow("distance without end") << "distanceBetween"
                                              << QVariantMap{{"startLatitude", 1}, {"startLongitude", 2}}
                                              << ErrorCode::BadArguments;
        QTest::newRow("distance with text") << "distanceBetween"
                                            << QVariantMap{{"startLatitude", "1"}, {"startLongitude", 2},
                                                           {"endLatitude", 3}, {"endLongitude", 4}}
                                            << ErrorCode::BadArguments;
        QTest::newRow("unknown method") << "getLastKnownPosition" << QVariantMap{} << ErrorCode::NotImplemented;
    }
    void refusedCalls()
    {
        QFETCH(QString, method);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, code);
        Run run;
        QCOMPARE(run.failure(method, arguments).code(), code);
        // The script would have answered with a fix, so a count of 0 shows that the call was
        // turned down before the source was involved.
        QCOMPARE(run.script.requests, 0);
    }
};

// The scripted answers come from timers, which need the event loop of an application object; no
// window system is required. The moc include that follows is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLocationPlugin)
#include "tst_location_plugin.moc"
