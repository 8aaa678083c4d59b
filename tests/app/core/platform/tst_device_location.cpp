/*
 * Checks DeviceLocation against an in-memory platform that answers on the location channel. A
 * typical test sets the platform's state, makes a DeviceLocation on the same registry, runs the
 * returned task to its end and compares the result or the exception. Expected failures arrive as
 * LocationError with a kind and a readable text, while another channel failure keeps its own type.
 * The distance calculation is static and needs no platform; it is compared with fixed values and
 * with the platform's own answer.
 */
#include "channel_names.h"
#include "core/platform/device_location.h"
#include "support/async.h"
#include "support/in_memory_platform.h"

#include <QTest>

#include <cmath>

using namespace kavri::engine;
using kavri::platform::DeviceLocation;
using kavri::platform::LocationError;
using kavri::platform::LocationPermission;
using kavri::test::InMemoryPlatform;
using kavri::test::runTask;

// Lets the enum travel through addColumn() and QFETCH. The macro has to stand outside any
// namespace and before the first use of the type as test data.
Q_DECLARE_METATYPE(LocationPermission)

class TestDeviceLocation : public QObject
{
    Q_OBJECT
private slots:
    void permissionNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<LocationPermission>("permission");
        QTest::newRow("denied") << "denied" << LocationPermission::Denied;
        QTest::newRow("denied forever") << "deniedForever" << LocationPermission::DeniedForever;
        QTest::newRow("while in use") << "whileInUse" << LocationPermission::WhileInUse;
        QTest::newRow("always") << "always" << LocationPermission::Always;
    }
    void permissionNames()
    {
        QFETCH(QString, name);
        QFETCH(LocationPermission, permission);
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        platform.location().permission = name;
        const DeviceLocation location(&registry);
        QCOMPARE(runTask(location.checkPermission()), permission);
        // Checking must not prompt the user, so the count of permission requests stays at 0.
        QCOMPARE(platform.location().permissionRequests, 0);
    }

    void serviceCheckAndPermissionRequest()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        const DeviceLocation location(&registry);
        QCOMPARE(runTask(location.isLocationServiceEnabled()), true);
        // The same object is asked again after the change, so an answer cached from the first call
        // would fail.
        platform.location().serviceEnabled = false;
        QCOMPARE(runTask(location.isLocationServiceEnabled()), false);

        // The two settings differ so that the result tells them apart: Denied would mean that the
        // state from before the request was returned.
        platform.location().permission = "denied";
        platform.location().permissionAfterRequest = "whileInUse";
        QCOMPARE(runTask(location.requestPermission()), LocationPermission::WhileInUse);
        QCOMPARE(platform.location().permissionRequests, 1);
    }

    void currentPosition()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        platform.location().latitude = 0.347596;
        platform.location().longitude = 32.58252;
        platform.location().accuracy = 40.0;
        const DeviceLocation location(&registry);
        const auto position = runTask(location.getCurrentPosition(std::chrono::milliseconds(5000)));
        QCOMPARE(position.latitude, 0.347596);
        QCOMPARE(position.longitude, 32.58252);
        QCOMPARE(position.accuracy, std::optional<double>(40.0));
        // The timestamp is read as milliseconds since 1970. QDateTime compares moments in time, so
        // the check does not depend on the machine's time zone.
        QCOMPARE(position.timestamp, QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
        QCOMPARE(platform.location().requestedTimeouts, QList<qint64>{5000});
        // last() is the position request only as long as no other call on this channel comes in
        // between. The accuracy sent is a level given by name, unlike the number 40.0 in the
        // answer.
        const auto call = platform.callsOn(kavri::channels::Location).last();
        QCOMPARE(call.arguments.toMap().value("accuracy"), QVariant("medium"));

        // A position without an accuracy is still returned, and the field is then nullopt, not 0.
        // The call without an argument also shows that the default time limit is sent to the
        // platform.
        platform.location().accuracy.reset();
        QCOMPARE(runTask(location.getCurrentPosition()).accuracy, std::nullopt);
        QCOMPARE(platform.location().requestedTimeouts.last(), DeviceLocation::DefaultTimeLimit.count());
    }

    // Each row leaves one reason to fail. With the service off the permission is granted, and in
    // the "no fix" row both are in order but no coordinates have been set. The kind is stored as
    // an int, so the nested enum needs no metatype declaration.
    void failuresBecomeLocationErrors_data()
    {
        QTest::addColumn<bool>("serviceEnabled");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("service off") << false << "whileInUse" << int(LocationError::Kind::ServiceDisabled)
                                     << "Location services are turned off.";
        QTest::newRow("denied") << true << "denied" << int(LocationError::Kind::PermissionDenied)
                                << "Location permission was denied.";
        QTest::newRow("denied forever") << true << "deniedForever" << int(LocationError::Kind::PermissionDeniedForever)
                                        << "Location permission is permanently denied — enable it in settings.";
        QTest::newRow("no fix") << true << "always" << int(LocationError::Kind::Unavailable)
                                << "The current position is not available.";
    }
    void failuresBecomeLocationErrors()
    {
        QFETCH(bool, serviceEnabled);
        QFETCH(QString, permission);
        QFETCH(int, kind);
        QFETCH(QString, text);
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        platform.location().serviceEnabled = serviceEnabled;
        platform.location().permission = permission;
        try {
            // The temporary DeviceLocation lives until the end of this statement and so outlasts
            // runTask(). Keeping the task in a variable and running it in a later statement would
            // lose that.
            runTask(DeviceLocation(&registry).getCurrentPosition());
            QFAIL("a position was returned");
        } catch (const LocationError &error) {
            QCOMPARE(int(error.kind()), kind);
            QCOMPARE(error.message(), text);
            // what() carries the message as UTF-8, which matters for the dash in the "denied
            // forever" text.
            QCOMPARE(QString::fromUtf8(error.what()), text);
        }
    }

    // Only the known location failures are translated. One with another cause stays a ChannelError
    // with its message intact, so a caller that catches just LocationError does not see it.
    void otherPlatformFailuresPassUnchanged()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        // With coordinates set, the injected failure is the only thing that can go wrong, and the
        // "no fix" error cannot take its place.
        platform.location().latitude = platform.location().longitude = 1.0;
        platform.failCalls(kavri::channels::Location, "getCurrentPosition", "error", "geoclue crashed");
        try {
            runTask(DeviceLocation(&registry).getCurrentPosition());
            QFAIL("a position was returned");
        } catch (const ChannelError &error) {
            QCOMPARE(error.message(), QStringLiteral("geoclue crashed"));
        }
    }

    // Builds the errors directly, without a platform. The same texts stand in
    // failuresBecomeLocationErrors_data(), so a change of wording has to be made in both places.
    void fixedTexts()
    {
        QCOMPARE(LocationError::serviceDisabled().message(), QStringLiteral("Location services are turned off."));
        QCOMPARE(LocationError::permissionDenied().message(), QStringLiteral("Location permission was denied."));
        QCOMPARE(LocationError::permissionDeniedForever().message(),
                 QStringLiteral("Location permission is permanently denied — enable it in settings."));
        QCOMPARE(LocationError::permissionDeniedForever().kind(), LocationError::Kind::PermissionDeniedForever);
    }

    // The expected distances are in metres on a sphere of radius 6378137. From the equator to the
    // pole is a quarter circle, 6378137 × π / 2, or about 10018754 m.
    void distanceBetween_data()
    {
        QTest::addColumn<double>("lat1");
        QTest::addColumn<double>("lng1");
        QTest::addColumn<double>("lat2");
        QTest::addColumn<double>("lng2");
        QTest::addColumn<double>("metres");
        QTest::newRow("same point") << 0.3476 << 32.5825 << 0.3476 << 32.5825 << 0.0;
        QTest::newRow("quarter meridian") << 0.0 << 0.0 << 90.0 << 0.0 << 6378137.0 * M_PI / 2;
        QTest::newRow("London to Paris") << 51.5074 << -0.1278 << 48.8566 << 2.3522 << 343940.922937597;
        QTest::newRow("Kampala to Nairobi") << 0.3476 << 32.5825 << -1.2921 << 36.8219 << 505967.3532967929;
        // From 179.5 to -179.5 is one degree across the date line, about 111319 m, and not 359
        // degrees the other way round.
        QTest::newRow("across the date line") << 0.0 << 179.5 << 0.0 << -179.5 << 6378137.0 * M_PI / 180;
    }
    void distanceBetween()
    {
        QFETCH(double, lat1);
        QFETCH(double, lng1);
        QFETCH(double, lat2);
        QFETCH(double, lng2);
        QFETCH(double, metres);
        const double distance = DeviceLocation::distanceBetween(lat1, lng1, lat2, lng2);
        // The fixed tolerance of a millionth of a metre also suits the "same point" row, where the
        // relative comparison of QCOMPARE would accept nothing but exactly 0. Nine decimals are
        // printed so that a miss just beyond the tolerance is visible.
        QVERIFY2(std::abs(distance - metres) < 1e-6, qPrintable(QString::number(distance, 'f', 9)));
        QCOMPARE(DeviceLocation::distanceBetween(lat2, lng2, lat1, lng1), distance);

        // The platform's own answer agrees.
        PluginRegistry registry;
        // The channel is called through the registry here, without DeviceLocation, so the two
        // results come by separate routes.
        InMemoryPlatform platform(registry);
        const QVariantMap args{{"startLatitude", lat1}, {"startLongitude", lng1}, {"endLatitude", lat2}, {"endLongitude", lng2}};
        const double viaChannel = runTask(registry.invoke(kavri::channels::Location, "distanceBetween", args)).toDouble();
        QVERIFY(std::abs(viaChannel - distance) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestDeviceLocation)
#include "tst_device_location.moc"
